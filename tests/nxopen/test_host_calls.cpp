// The stand-in's call journal, injected failures and message boxes, and the object store the
// plug-in fills: CAM options, groups, names, parameters and feed records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "nxopen/standin.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Folder of the part files these tests load; the trailing slash lets a bare file name be appended.
const std::string kData = WB_TEST_DATA_DIR "/nxopen/";

class HostCallsTest : public testing::Test {
 protected:
  // The journal is cleared after loading and initialising, so each test sees only the calls it
  // makes itself.
  void SetUp() override {
    nxopen::Reset();
    ASSERT_EQ(nxopen::LoadPartFile(kData + "pockets_mm.part"), "");
    ASSERT_EQ(UF_initialize(), 0);
    nxopen::ClearJournal();
  }
  // Creates an object of the mill_planar type through whichever create call is given, so one
  // helper serves operations, programs, methods and tools.
  static tag_t Create(int (*create)(const char*, const char*, tag_t*), const char* subtype) {
    tag_t tag = NULL_TAG;
    EXPECT_EQ(create("mill_planar", subtype, &tag), 0);
    return tag;
  }
};

TEST_F(HostCallsTest, JournalKeepsNameInputsAndResult) {
  const tag_t op = Create(UF_OPER_create, "FACE_MILLING_AREA");
  ASSERT_EQ(UF_PARAM_set_double_value(op, 266, 23.3), 0);
  // A name this long is refused, yet the refused call is still journalled with its result.
  EXPECT_EQ(UF_OBJ_set_name(op, "AUTO_OPERATION1234567890123456789"), UF_ERR_INVALID_ARGUMENT);
  const auto& j = nxopen::Journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0].call, "UF_OPER_create");
  // String arguments are journalled quoted and comma-separated; tags and doubles appear as plain
  // numbers, as the next entry shows.
  EXPECT_EQ(j[0].arguments, "\"mill_planar\", \"FACE_MILLING_AREA\"");
  EXPECT_EQ(j[1].arguments, std::to_string(op) + ", 266, 23.3");
  EXPECT_EQ(j[1].result, 0);
  EXPECT_EQ(j[2].result, UF_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(nxopen::JournalOf("UF_PARAM_set_double_value").size(), 1u);
}

TEST_F(HostCallsTest, InjectedErrorHitsTheNthCallOnly) {
  // Only the second call to UF_OBJ_set_name fails, with code 4242; calls before and after it go
  // through.
  nxopen::InjectError("UF_OBJ_set_name", 2, 4242);
  const tag_t a = Create(UF_NCPROG_create, "PROGRAM");
  const tag_t b = Create(UF_NCMTHD_create, "MILL_METHOD");
  EXPECT_EQ(UF_OBJ_set_name(a, "AUTO_PROGRAM"), 0);
  EXPECT_EQ(UF_OBJ_set_name(b, "AUTO_MILL_METHOD"), 4242);
  // The retry succeeds and names b, as the lookup below shows.
  EXPECT_EQ(UF_OBJ_set_name(b, "AUTO_MILL_METHOD"), 0);
  EXPECT_EQ(nxopen::FindObject("AUTO_MILL_METHOD"), b);
  char text[UF_FAIL_MESSAGE_LEN + 1];
  // A code the host does not know still gets a message, naming the code.
  ASSERT_EQ(UF_get_fail_message(4242, text), 0);
  EXPECT_STREQ(text, "Unknown error code 4242");

  // Outputs stay empty on an injected failure; the calls answering directly answer "none".
  nxopen::InjectError("UF_CAM_opt_ask_types", 1, 77);
  // The outputs are preset to non-empty values so the failing call can be seen to clear them to 0
  // and null.
  int count = 5;
  char** types = reinterpret_cast<char**>(&count);
  EXPECT_EQ(UF_CAM_opt_ask_types(&count, &types), 77);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(types, nullptr);
  nxopen::InjectError("UF_PART_ask_display_part", 1, 1);
  // Calls that answer with a tag show an injected failure as NULL_TAG, for the first call only.
  EXPECT_EQ(UF_PART_ask_display_part(), NULL_TAG);
  EXPECT_NE(UF_PART_ask_display_part(), NULL_TAG);
  // Here the injected code comes back as the status, and the edge output is set to NULL_TAG.
  nxopen::InjectError("uf5368_", 1, 9);
  const tag_t floor = 1;
  const int one = 1;
  tag_t edge = 3;
  int status = 0;
  uf5368_(&floor, &one, &one, &edge, &status);
  EXPECT_EQ(status, 9);
  EXPECT_EQ(edge, NULL_TAG);
}

TEST_F(HostCallsTest, CodeZeroMakesAYesNoCallAnswerNo) {
  bool session = true;
  // An injected code of 0 leaves the call's result at 0 but answers false, once; the next call
  // answers true again.
  nxopen::InjectError("UF_CAM_is_session_initialized", 1, 0);
  EXPECT_EQ(UF_CAM_is_session_initialized(&session), 0);
  EXPECT_FALSE(session);
  EXPECT_EQ(UF_CAM_is_session_initialized(&session), 0);
  EXPECT_TRUE(session);

  const tag_t program = Create(UF_NCPROG_create, "PROGRAM");
  bool yes = true;
  char reason[UF_NCGROUP_REASON_LEN + 1];
  // The refusal also fills in a non-empty reason.
  nxopen::InjectError("UF_NCGROUP_can_accept_member", 1, 0);
  EXPECT_EQ(UF_NCGROUP_can_accept_member(nxopen::Roots().program, program, &yes, reason), 0);
  EXPECT_FALSE(yes);
  EXPECT_STRNE(reason, "");
}

TEST_F(HostCallsTest, NothingButBoxesAndFailMessagesBeforeInitialisation) {
  // After terminating, calls that need a session fail with UF_ERR_NOT_INITIALIZED and clear their
  // outputs.
  ASSERT_EQ(UF_terminate(), 0);
  EXPECT_FALSE(UF_is_initialized());
  tag_t setup = 5;
  EXPECT_EQ(UF_SETUP_ask_setup(&setup), UF_ERR_NOT_INITIALIZED);
  EXPECT_EQ(setup, NULL_TAG);
  EXPECT_EQ(UF_PART_ask_display_part(), NULL_TAG);
  char text[UF_FAIL_MESSAGE_LEN + 1];
  ASSERT_EQ(UF_get_fail_message(UF_ERR_NOT_INITIALIZED, text), 0);
  EXPECT_THAT(text, HasSubstr("not been initialized"));
  // The message box works without a session and records its text exactly as given, including
  // non-ASCII letters and the asterisk.
  EXPECT_EQ(uc1601("Ошибка*загрузки", 1), 0);
  EXPECT_THAT(nxopen::MessageBoxes(), ElementsAre("Ошибка*загрузки"));
  nxopen::InjectError("UF_initialize", 1, 31);
  // A failed initialisation leaves the session uninitialised.
  EXPECT_EQ(UF_initialize(), 31);
  EXPECT_FALSE(UF_is_initialized());
}

TEST_F(HostCallsTest, OptionsCanBeWithdrawn) {
  int count = 0;
  char** names = nullptr;
  // Before withdrawal, MILL_AREA is the one geometry subtype of mill_planar.
  ASSERT_EQ(UF_CAM_opt_ask_subtypes("mill_planar", UF_CAM_OPT_CLASS_GEOMETRY, &count, &names), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names[0], "MILL_AREA");
  UF_free_string_array(count, names);
  nxopen::WithdrawOption("MILL_AREA");
  nxopen::WithdrawOption("CLSF_STANDARD");
  // With the subtype withdrawn the list is empty and the names come back null, so there is nothing
  // to free.
  ASSERT_EQ(UF_CAM_opt_ask_subtypes("mill_planar", UF_CAM_OPT_CLASS_GEOMETRY, &count, &names), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  ASSERT_EQ(UF_CAM_opt_ask_clsf_names(&count, &names), 0);
  EXPECT_EQ(count, 0);
  tag_t geometry = 9;
  // A withdrawn subtype cannot be created, and the tag output is reset to NULL_TAG.
  EXPECT_EQ(UF_NCGEOM_create("mill_planar", "MILL_AREA", &geometry), UF_ERR_NOT_FOUND);
  EXPECT_EQ(geometry, NULL_TAG);
  // An unknown type is refused outright rather than answered with an empty list.
  EXPECT_EQ(UF_CAM_opt_ask_subtypes("turning", UF_CAM_OPT_CLASS_TOOL, &count, &names),
            UF_ERR_NOT_FOUND);
}

TEST_F(HostCallsTest, GroupsHoldTheirKindAndTakeTheirOperationsAlongWhenDeleted) {
  const auto roots = nxopen::Roots();
  const tag_t program = Create(UF_NCPROG_create, "PROGRAM");
  const tag_t tool = Create(UF_CUTTER_create, "MILL");
  const tag_t op = Create(UF_OPER_create, "FACE_MILLING_AREA");
  bool yes = false;
  char reason[UF_NCGROUP_REASON_LEN + 1];
  // The machine-tool root refuses a program group, both when asked and when told to accept it.
  ASSERT_EQ(UF_NCGROUP_can_accept_member(roots.machineTool, program, &yes, reason), 0);
  EXPECT_FALSE(yes);
  EXPECT_EQ(UF_NCGROUP_accept_member(roots.machineTool, program), UF_ERR_WRONG_OBJECT_TYPE);
  ASSERT_EQ(UF_NCGROUP_can_accept_member(roots.program, program, &yes, reason), 0);
  EXPECT_TRUE(yes);
  ASSERT_EQ(UF_NCGROUP_accept_member(roots.program, program), 0);
  ASSERT_EQ(UF_NCGROUP_accept_member(roots.machineTool, tool), 0);
  ASSERT_EQ(UF_NCGROUP_accept_member(program, op), 0);
  // An operation belongs to one group of each kind at once: here a program group and a tool group.
  ASSERT_EQ(UF_NCGROUP_accept_member(tool, op), 0);
  // A second program group takes the operation over from the first.
  const tag_t other = Create(UF_NCPROG_create, "PROGRAM");
  // Moving the operation to another program group empties the first, so an operation is in at most
  // one program group.
  ASSERT_EQ(UF_NCGROUP_accept_member(other, op), 0);
  EXPECT_TRUE(nxopen::GroupMembers(program).empty());
  ASSERT_EQ(UF_NCGROUP_accept_member(program, op), 0);

  int count = 0;
  tag_t* members = nullptr;
  ASSERT_EQ(UF_NCGROUP_ask_member_list(roots.program, &count, &members), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(members[0], program);
  UF_free(members);

  // Deleting a program group deletes its operations too and takes them out of their tool groups as
  // well.
  ASSERT_EQ(UF_OBJ_delete_object(program), 0);
  EXPECT_FALSE(nxopen::ObjectExists(op));
  EXPECT_TRUE(nxopen::GroupMembers(tool).empty());
  EXPECT_TRUE(nxopen::GroupMembers(roots.program).empty());
  // Root groups cannot be deleted, and a deleted object's tag is no longer valid.
  EXPECT_EQ(UF_OBJ_delete_object(roots.program), UF_ERR_WRONG_OBJECT_TYPE);
  EXPECT_EQ(UF_OBJ_delete_object(op), UF_ERR_INVALID_TAG);

  char name[UF_OBJ_NAME_LEN + 1];
  // Asking the name of an unnamed object fails and still writes an empty string.
  EXPECT_EQ(UF_OBJ_ask_name(tool, name), UF_ERR_NOT_FOUND);  // never named
  EXPECT_STREQ(name, "");
}

TEST_F(HostCallsTest, FeedRecordsCountOnlyOnceStoredBack) {
  const tag_t op = Create(UF_OPER_create, "FACE_MILLING_AREA");
  void* record = nullptr;
  // The record handed out is a working copy: changes reach the operation only once set back.
  ASSERT_EQ(UF_PARAM_ask_subobj_ptr_value(op, 11, &record), 0);
  auto* feed = static_cast<UF_PARAM_feed_t*>(record);
  feed->unit = UF_PARAM_FEED_UNIT_PER_MINUTE;
  feed->value = 358.1;
  EXPECT_EQ(nxopen::Feed(op, 11)->value, 0);
  ASSERT_EQ(UF_PARAM_set_subobj_ptr_value(op, 11, record), 0);
  EXPECT_EQ(nxopen::Feed(op, 11)->value, 358.1);
  // An index the operation has no record for is not found and the output is reset to null.
  EXPECT_EQ(UF_PARAM_ask_subobj_ptr_value(op, 20, &record), UF_ERR_NOT_FOUND);
  EXPECT_EQ(record, nullptr);
  const tag_t tool = Create(UF_CUTTER_create, "MILL");
  // Only operations carry these records; a tool is the wrong object type.
  EXPECT_EQ(UF_PARAM_ask_subobj_ptr_value(tool, 11, &record), UF_ERR_WRONG_OBJECT_TYPE);
  ASSERT_EQ(UF_PARAM_set_int_value(tool, 1017, 2), 0);
  EXPECT_EQ(nxopen::IntParameter(tool, 1017), 2);
  // A root group takes no integer parameters.
  EXPECT_EQ(UF_PARAM_set_int_value(nxopen::Roots().program, 300, 1), UF_ERR_WRONG_OBJECT_TYPE);
}

}  // namespace
