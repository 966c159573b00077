#pragma once

#include <QObject>
#include <QPointer>

#include <string>

class TDbEdit;

// The postal-code component: fills street, complement and district of a screen's record from the street register
// (KV_LOG, KV_BAI, KV_MUN), through the shared address search dialog when the code is not complete.
class TKVBuscaCep : public QObject {
public:
    explicit TKVBuscaCep(QObject* pOwner = nullptr);
    ~TKVBuscaCep() override;

    // The five linked edits; a destroyed edit clears its link.
    void SetCep(TDbEdit* p) { Cep = p; }
    void SetCodLog(TDbEdit* p) { CodLog = p; }
    void SetEndereco(TDbEdit* p) { Endereco = p; }
    void SetComplemento(TDbEdit* p) { Complemento = p; }
    void SetBairro(TDbEdit* p) { Bairro = p; }
    QPointer<TDbEdit> Cep, CodLog, Endereco, Complemento, Bairro;

    // Raises "Informe a propriedade ... para o componente: <name>!" for the first missing link, then runs the
    // search dialog's Executa over the linked edits.
    bool Executa(bool pAtualizaCampos, bool pMostraMensagem, bool pPermiteDialogo);
};
