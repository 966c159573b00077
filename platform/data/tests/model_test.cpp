#include "platform/data/TDataSetModel.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

TEST(DataSetModel, ShowsEditsMadeThroughTheDataSet) {
    int argc = 0;
    QApplication app(argc, nullptr);
    TDataSet ds;
    ds.AddField("NOME", ftString, 20).SetDisplayLabel("Nome");
    ds.AddField("ATIVO", ftString, 1);
    ds.AddField("OCULTO", ftInteger).SetVisible(false);
    ds.Open();
    ds.Append();
    ds.FieldByName("NOME").SetAsString("Ana");
    ds.FieldByName("ATIVO").SetAsString("T");
    ds.Post();

    TDataSetModel model(ds);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::CheckStateRole).toInt(), Qt::Checked);

    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Ana Maria");
    ds.Post();
    EXPECT_GT(resets, 0);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "Ana Maria");

    EXPECT_TRUE(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(ds.FieldByName("ATIVO").AsString(), "F");
}

} // namespace
