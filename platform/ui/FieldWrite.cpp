/*
 * Writes an edited text into a dataset field, turning a std::exception into a message box and a
 * false result.
 */
#include "platform/ui/FieldWrite.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

bool WriteFieldText(TDataSet& dataSet, TField& field, const std::string& text) {
    const bool browsing = dataSet.State() == dsBrowse;
    try {
        if (browsing)
            dataSet.Edit();
        field.SetAsString(text);
        return true;
    } catch (const std::exception& e) {
        // An edit the caller had already open is kept, and if Edit() itself failed there is
        // nothing to cancel.
        if (browsing && dataSet.State() != dsBrowse)
            dataSet.Cancel();
        ShowMessageBox({e.what(), QApplication::applicationName().toStdString(), miError, mbOK});
        return false;
    }
}
