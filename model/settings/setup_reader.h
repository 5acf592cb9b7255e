#pragma once
// The one reader of a setup snapshot from a source of values by key (the window's controls,
// a settings file): every key of the snapshot in table order, with the fallbacks the engines
// need for values they cannot run with.

#include <functional>

#include "model/settings/setting_keys.h"
#include "model/settings/setup_snapshot.h"

namespace wb {

// Whether the engines take the key's default for a value they cannot use: the deflection
// window's width and shift (a real that is not above 0) and its window method (no item).
bool EnginesTakeDefault(const SettingKey& key);

// A snapshot whose every key takes the value `value` gives for it, as the settings file
// stores it (NaN for an unreadable real), with the fallbacks above.
SetupSnapshot SetupSnapshotOf(const std::function<double(const SettingKey&)>& value);

}  // namespace wb
