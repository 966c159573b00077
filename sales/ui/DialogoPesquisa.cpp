/*
 * Installs the key handling of the search dialogs and keeps the check boxes and dates of a group
 * in the INI file. GravaGrupoIni and LeGrupoIni take their controls from the same
 * ControlesNomeados and their section from the same SecaoIni, so object names are the stored keys:
 * renaming a form, group or control loses its saved values. DesenhaEstadoSignat stands apart and
 * paints one grid cell.
 */
#include "sales/ui/DialogoPesquisa.h"

#include "platform/data/TField.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/OptionalDateEdit.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QAbstractButton>
#include <QCheckBox>

namespace {

// The search goes down through nested containers. A control without a name is left out, since its
// name would be the INI key.
std::vector<QWidget*> ControlesNomeados(QWidget* pGrupo) {
    std::vector<QWidget*> out;
    for (QWidget* w : pGrupo->findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && (qobject_cast<QCheckBox*>(w) || dynamic_cast<TOptionalDateEdit*>(w)))
            out.push_back(w);
    return out;
}

} // namespace

TDialogoPesquisa::TDialogoPesquisa(QWidget* pParent) : QDialog(pParent) {}

TSearchKeyFilter* TDialogoPesquisa::InstalaTeclas(TSearchKeyActions pAcoes) {
    // Moved out before the member is replaced, so that the new handler can pass other keys on to
    // the caller's.
    auto outra = std::move(pAcoes.OtherKey);
    pAcoes.OtherKey = [outra](int pTecla, Qt::KeyboardModifiers pMod) {
        // Tests the Ctrl bit alone, so Ctrl+Shift+F1 counts too. The caller's handler does not see
        // this key.
        if (pTecla == Qt::Key_F1 && (pMod & Qt::ControlModifier)) {
            Servico<IServicosPesquisa>().AjudaTeclas();
            return true;
        }
        // Calling an empty std::function would throw, so without a handler the key is reported as
        // not handled.
        return outra ? outra(pTecla, pMod) : false;
    };
    return InstallSearchKeys(this, std::move(pAcoes));
}

std::string TDialogoPesquisa::SecaoIni(const std::string& pContainer) const {
    return "_" + objectName().toStdString() + Servico<IServicosPesquisa>().ApelidoUsuario() + pContainer;
}

void TDialogoPesquisa::GravaGrupoIni(QWidget* pGrupo) const {
    TIniFile ini(ObtemArquivoIni());
    const std::string secao = SecaoIni(pGrupo->objectName().toStdString());
    // Unticked boxes and empty dates write nothing, so without this an old "True" or date would
    // come back at the next reading.
    ini.EraseSection(secao);
    for (QWidget* w : ControlesNomeados(pGrupo)) {
        const std::string nome = w->objectName().toStdString();
        if (auto* caixa = qobject_cast<QCheckBox*>(w)) {
            if (caixa->isChecked())
                ini.WriteString(secao, nome, "True");
        } else if (auto* data = dynamic_cast<TOptionalDateEdit*>(w)) {
            const std::string texto = FormatDateTime("dd/mm/yyyy", data->Date());
            // 30/12/1899 is day zero of TDateTime, so it counts as no date even when the edit says
            // it has one.
            if (data->HasDate() && texto != "30/12/1899")
                ini.WriteString(secao, nome, texto);
        }
    }
}

void TDialogoPesquisa::LeGrupoIni(QWidget* pGrupo) const {
    TIniFile ini(ObtemArquivoIni());
    const std::string secao = SecaoIni(pGrupo->objectName().toStdString());
    for (QWidget* w : ControlesNomeados(pGrupo)) {
        const std::string valor = ini.ReadString(secao, w->objectName().toStdString(), "");
        if (auto* caixa = qobject_cast<QCheckBox*>(w)) {
            if (valor == "True")
                caixa->setChecked(true);
        } else if (auto* data = dynamic_cast<TOptionalDateEdit*>(w)) {
            TDateTime d;
            // A missing or unreadable date leaves the edit as it was.
            if (!valor.empty() && TryStrToDate(valor, d))
                data->SetDate(d);
        }
    }
}

bool DesenhaEstadoSignat(TGridCanvas& pCanvas, TField& pCampo) {
    // Returns before anything is painted, so the caller can still draw other columns its own way.
    if (pCampo.FieldName() != vendalo::IdentificadorBanco("SIGNAT"))
        return false;
    pCanvas.FillCell();
    // Null counts as not negative: -1 gives picture 9, while 0 and null give picture 50.
    const bool desativado = !pCampo.IsNull() && pCampo.AsInteger() < 0;
    pCanvas.DrawPicture(ImagensFormularios16().GetBitmap(desativado ? 9 : 50), clOlive);
    return true;
}
