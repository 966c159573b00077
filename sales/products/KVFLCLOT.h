#pragma once

#include <string>

class QWidget;

// The lot a search answered; an empty NUMLOT means nothing was chosen.
struct TLoteEscolhido {
    std::string FILLOT, SEQLOT, NUMLOT, FLGPON, FILFOR, CODFOR, NOMFOR, ULTNOM;
    double PERABA = 0;
};

// The lot search. Only the choice among the active lots of a grade cell is here so far.
class TfrmAchaLot {
public:
    // The active lots of the cell with their balances: the one numbered pNumLot, or all when it is empty, of the
    // supplier when one is given. A single match is taken at once; otherwise the user chooses in a list.
    static TLoteEscolhido PesquisaLote(const std::string& FILMAT, const std::string& CODMAT,
                                       const std::string& CODCOR, const std::string& CODTAM,
                                       const std::string& NUMLOT, const std::string& FILFOR,
                                       const std::string& CODFOR, QWidget* pParent = nullptr);
};
