#pragma once

#include "platform/ui/SearchKeys.h"

#include <QDialog>

#include <string>

class TField;
class TGridCanvas;

// The base of the search dialogs: the search keys (with Ctrl+F1 for the key-help window), the modal showing,
// the per-user INI sections and the state picture of the result grids.
class TDialogoPesquisa : public QDialog {
public:
    explicit TDialogoPesquisa(QWidget* pParent = nullptr);

    // The modal showing, the only step that needs a user.
    int ExibeModal() { return exec(); }

    // "_" + the form's name + the user's nickname + the container's name.
    std::string SecaoIni(const std::string& pContainer) const;
    // The section of the group erased, then "True" for each ticked box and "DD/MM/YYYY" for each date edit with a
    // date, by control name (unticked boxes and empty dates are not written).
    void GravaGrupoIni(QWidget* pGrupo) const;
    // Sets each date edit from a non-empty value and ticks each box whose value is "True" (never unticks); the
    // boxes' toggle handlers run as for a click.
    void LeGrupoIni(QWidget* pGrupo) const;

protected:
    TSearchKeyFilter* InstalaTeclas(TSearchKeyActions pAcoes);
};

// The state picture of the SIGNAT column (in the database's identifier case): the cell cleared and picture 9 of
// the shared 16-pixel list for a negative value, picture 50 otherwise, stretched, olive transparent. False for
// other columns.
bool DesenhaEstadoSignat(TGridCanvas& pCanvas, TField& pCampo);
