#pragma once

#include "sales/ui/DialogoPesquisa.h"

#include <string>

class TStringList;

// The grade search ("Pesquisa grade"): finds grade cells by their reference or by criteria and hands the chosen
// ones to the caller, one reference in single choice or several with quantities in the DAV's multi-select.
class TfrmAchaGra : public TDialogoPesquisa {
public:
    explicit TfrmAchaGra(QWidget* pParent = nullptr);
    ~TfrmAchaGra() override;

    // Single choice. True when the reference was found or chosen: a typed grade reference (with try-all also a
    // basic reference or an EAN) is taken as typed without the dialog; otherwise the dialog's chosen REFPRO goes
    // into pReferencia. pTipo is empty, "E" or "B"; pBonus empty, "T" or "F".
    bool PesquisaGrade(std::string& pReferencia, const std::string& pTipo = "", bool pTentaTodos = false,
                       bool pProducaoPropria = false, bool pExcluiTipo1 = false, bool pSomenteTipo1 = false,
                       const std::string& pBonus = "");
    // True when the reference names a cell (the look-up stays open): by grade reference, with pTentaTodos also by
    // basic reference or EAN (compared with LIKE as typed).
    bool LocalizaReferencia(const std::string& pReferencia, const std::string& pTipo = "",
                            const std::string& pBonus = "", bool pTentaTodos = false);
    // True when the trimmed reference is a KV_GRA.REFPRO: the four keys then take the cell's values; otherwise
    // they are left as they are. Colour and size are the cell's texts ("01", "18L").
    static bool ObtemPKGrade(const std::string& pReferencia, std::string& FILMAT, std::string& CODMAT,
                             std::string& CODCOR, std::string& CODTAM);
    // Multi-select. True when the dialog closed with OK: pReferencias then holds the chosen REFPROs and, with
    // quantities, pQuantidades the quantity of each by index. Empty branches and plan keys and a negative pCodPre
    // keep the values of the previous call. pNumLot presets a batch: the search runs at once.
    bool SelecionaItensGrade(TStringList& pReferencias, TStringList& pQuantidades, const std::string& pQtdInicial,
                             bool pProducaoPropria, const std::string& pCodFil, const std::string& pFilPre,
                             int pCodPre, const std::string& pFilPgt, const std::string& pCodPgt,
                             bool pSemQuantidades, bool pExcluiTipo1, bool pSomenteTipo1,
                             const std::string& pFilFor, const std::string& pCodFor, const std::string& pNumLot);
};

// The application's instance, created on first use.
TfrmAchaGra& frmAchaGra();
void RegistraJanelaAchaGra();
