#pragma once

#include "platform/rtl/TStringList.h"

#include <string>

class TDbConnection;
class TMappedComboBox;

// The look-up lists of the coded columns: 166 statements by number, each returning the text to show,
// the active flag and the code to store. A combo box holds one item per row: the text (" --> Desativado"
// after it when the flag is not 'T'), a tab and the code. The lists are read afresh on every call.
class TdmDominio {
public:
    static constexpr int QuantidadeListas = 166;

    // The lists read through pConexao, or through dmGeral().Db when it is null.
    explicit TdmDominio(TDbConnection* pConexao = nullptr);

    // The stored statement with its "%MACRO%" condition slot; empty for an unknown number.
    static std::string ComandoLista(int pNumero);
    // The statement of one opening: the slot replaced by "WHERE " + condition, or "AND " + condition when
    // the statement has a WHERE; by nothing without a condition.
    static std::string ComandoComCondicao(int pNumero, const std::string& pCondicao);

    // Fills the items of a combo from the list; an unknown number leaves them empty.
    void CarregaCombo(TStringList& pItens, int pNumero, const std::string& pCondicao);
    void CarregaComboPadrao(TStringList& pItens, int pNumero);
    // Fills the combo box itself: it shows the texts and stores the codes.
    void CarregaCombo(TMappedComboBox& pCombo, int pNumero, const std::string& pCondicao);
    void CarregaComboPadrao(TMappedComboBox& pCombo, int pNumero);

private:
    TDbConnection& Conexao() const;

    TDbConnection* conexao_;
};

TdmDominio& dmDominio();
