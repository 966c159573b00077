/*
 * Walks one record through insert, browse and edit to check that EnsureEditing moves only a
 * browsed dataset to dsEdit.
 */
#include "platform/data/EditMode.h"

#include <gtest/gtest.h>

TEST(EditMode, EditsABrowsedRowAndLeavesAnInsertedOneAlone) {
    TDataSet ds;
    ds.AddField("NOMCLI", ftString, 40);
    ds.Open();
    ds.Append();
    ds.FieldByName("NOMCLI").SetAsString("Ana");
    EnsureEditing(ds);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Ana");
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EnsureEditing(ds);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.FieldByName("NOMCLI").SetAsString("Ana Maria");
    // Already in dsEdit: this call must keep the unposted "Ana Maria".
    EnsureEditing(ds);
    EXPECT_EQ(ds.FieldByName("NOMCLI").AsString(), "Ana Maria");
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}
