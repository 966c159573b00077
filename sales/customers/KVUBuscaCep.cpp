/*
 * Checks that five edits are linked, then hands them to the shared address search window and
 * returns its result unchanged.
 */
#include "sales/customers/KVUBuscaCep.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/TDbEdit.h"
#include "sales/customers/KVFBuscaEndereco.h"

TKVBuscaCep::TKVBuscaCep(QObject* pOwner) : QObject(pOwner) {}

TKVBuscaCep::~TKVBuscaCep() {
    LiberaBuscaEndereco();
}

bool TKVBuscaCep::Executa(bool pAtualizaCampos, bool pMostraMensagem, bool pPermiteDialogo) {
    // Built anew on each call, so an edit destroyed since the last one shows up as null. The order
    // of the entries decides which missing link is reported when several are absent.
    const struct {
        TDbEdit* Controle;
        const char* Texto;
    } ligacoes[] = {{Cep, "Informe a propriedade Cep para o componente: "},
                    {CodLog, "Informe a propriedade CodLog  para o componente: "},
                    {Endereco, "Informe a propriedade Endereco para o componente: "},
                    {Complemento, "Informe a propriedade Complemento para o componente: "},
                    {Bairro, "Informe a propriedade Bairro para o componente: "}};
    for (const auto& l : ligacoes)
        if (!l.Controle)
            throw Exception(l.Texto + objectName().toStdString() + "!");
    return frmBuscaEndereco().Executa(Cep, CodLog, Endereco, Complemento, Bairro, pAtualizaCampos, pMostraMensagem,
                                      pPermiteDialogo);
}
