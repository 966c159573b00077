// The DAV's reserve branch of a delivery kind and the stock validation before saving: the positions of the items,
// lots and tint components over the document's datasets, the shortages queued as requests through AdicionaErro;
// the repeated lots of a cell.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/foundation/KVUValidacaoEstoque.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

// pValor trimmed (unless pAparar is off), right-aligned in pLargura characters filled with pCom.
void Alinha(std::string& pChave, std::string_view pValor, size_t pLargura, char pCom, bool pAparar = true) {
    // Bytes are compared as unsigned so that accented characters, which would be negative in a
    // signed char, are not trimmed as if they were blanks or control characters.
    if (pAparar) {
        while (!pValor.empty() && static_cast<unsigned char>(pValor.front()) <= ' ')
            pValor.remove_prefix(1);
        while (!pValor.empty() && static_cast<unsigned char>(pValor.back()) <= ' ')
            pValor.remove_suffix(1);
    }
    // Only short values are padded. A value longer than pLargura is appended whole rather than
    // cut, so two different codes cannot fall together by losing characters: "12" in 5 with '0'
    // gives "00012", while "123456" stays as it is.
    if (pValor.size() < pLargura)
        pChave.append(pLargura - pValor.size(), pCom);
    pChave.append(pValor);
}

// The key of a stock position: cell, reserve branch and location, and for lot positions the lot.
std::string ChavePosicao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                         const std::string& CODTAM, const std::string& FILRES, int CODMUL,
                         const std::string& FILLOT = {}, const std::string& SEQLOT = {}) {
    std::string chave;
    // The widths of the parts add up to 3+5+5+5+3+5 = 26, and the lot adds 3+10 to make 39. This
    // only sizes the buffer, but it must be kept in step when a part is added.
    chave.reserve(SEQLOT.empty() ? 26 : 39);
    // Padding makes "1" and "001" the same branch, and the fixed widths keep neighbouring parts
    // from running together. FILMAT 1, CODMAT 123, CODCOR 7, empty CODTAM, FILRES 2 and CODMUL 0
    // give "001", "00123", four blanks and "7", five blanks, "002", four blanks and "0".
    Alinha(chave, FILMAT, 3, '0');
    Alinha(chave, CODMAT, 5, '0');
    Alinha(chave, CODCOR, 5, ' ');
    Alinha(chave, CODTAM, 5, ' ');
    Alinha(chave, FILRES, 3, '0');
    char mul[16];
    // A 32-bit integer takes at most 11 characters with its sign, so 16 always hold it and n is
    // the real length. There is nothing to trim in it, hence the false below.
    const int n = std::snprintf(mul, sizeof mul, "%d", CODMUL);
    Alinha(chave, std::string_view(mul, static_cast<size_t>(n)), 5, ' ', false);
    // SEQLOT alone decides whether the lot belongs to the key. A FILLOT given without it is
    // ignored and the key stays that of the plain position.
    if (!SEQLOT.empty()) {
        Alinha(chave, FILLOT, 3, '0');
        Alinha(chave, SEQLOT, 10, ' ');
    }
    return chave;
}

// A shortage as the requests write it: thousands separated, at most four decimals, no trailing zeros.
std::string Falta(double pFalta) {
    // The caller passes balance minus quantity, which is negative for a shortage. The sign is
    // dropped because the message already says that the amount is missing.
    return FormatFloat(",0.####", std::fabs(pFalta));
}

// The filter every kind shares: an open item of a material product that validates stock.
bool ValidaEstoqueItem(const std::string& estado, const std::string& tipEnt, const std::string& tipPro,
                       const std::string& valEst, const TSessao& sessao) {
    // The session's VALIDA_ESTOQUE_PEDIX switches the check off for the whole document, whatever
    // the item says. A product type other than "1" and "2", even an empty one, passes as material.
    return TDocumentoPedix::Material(tipPro) && estado != "C" && estado != "E" && valEst == "T" &&
           tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
           tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) && sessao.VALIDA_ESTOQUE_PEDIX;
}

// Reads the fields by name from the current row. Itens uses the other overload with fields it has
// already looked up.
bool ValidaEstoqueItem(TDataSet& itens, const TSessao& sessao) {
    return ValidaEstoqueItem(Texto(itens, "FLGEST"), Texto(itens, "TIPENT"), Texto(itens, "TIPPRO"),
                             Texto(itens, "VALEST"), sessao);
}

// An item's own entry: its reference, description and sale unit.
void DadosDoItem(TValidacaoEstoque& e, TDataSet& itens) {
    e.RefPro = Texto(itens, "REFPRO");
    e.Descricao = Texto(itens, "DESCRI");
    e.Unidade = Texto(itens, "UNIVEND");
}

// The positions of each kind of the stock check over the document's items, and the report of those short of stock.
class TPosicoesEstoque {
public:
    // The object keeps references only, so it must not outlive the document. ValidaEstoqueItens
    // builds it on the stack for a single validation.
    explicit TPosicoesEstoque(TDocumentoPedix& pDocumento)
        : doc(pDocumento), dm(pDocumento.Dados()), itens(dm.qr_Item), sessao(Sessao()) {}

    // Each of the three fills a list with needed quantities and balances without judging them.
    // RelataFalta then compares the two, and has to be given the same kind that filled the list.
    void Itens(TValidacaoEstoqueList& lista);
    void Lotes(TValidacaoEstoqueList& lista);
    void Componentes(TValidacaoEstoqueList& lista);
    void RelataFalta(const TValidacaoEstoqueList& pLista, int pTipo, const TStringList& Autorizacoes,
                     TValidacaoEstoqueRetorno& Resultado);

private:
    // Leaves the description, the balance and the quantity to the caller, since those come from
    // the item in Itens and Lotes but from the component row in Componentes.
    std::unique_ptr<TValidacaoEstoque> NovaEntrada(const std::string& pChave, const std::string& pFilMat,
                                                   const std::string& pCodMat, const std::string& pCodCor,
                                                   const std::string& pCodTam);

    // The declaration order matters: itens is initialised from dm, so dm has to come before it.
    TDocumentoPedix& doc;
    TdmPedix& dm;
    TDataSet& itens;
    const TSessao& sessao;
};

// The common part of a new stock entry: the cell, the current item's reserve branch and location.
std::unique_ptr<TValidacaoEstoque> TPosicoesEstoque::NovaEntrada(const std::string& pChave, const std::string& pFilMat,
                                                                 const std::string& pCodMat, const std::string& pCodCor,
                                                                 const std::string& pCodTam) {
    auto e = std::make_unique<TValidacaoEstoque>(pChave);
    e->FilMat = pFilMat;
    e->CodMat = pCodMat;
    e->CodCor = pCodCor;
    e->CodTam = pCodTam;
    // Taken from the current row of the items, even for a component, so the caller must still be
    // standing on the item that needs the stock.
    e->FilRes = Texto(itens, "FILRES");
    e->NomFil = doc.Tela().NomeFilialReserva(e->FilRes);
    // With CODMUL zero DesMul is not filled, and RelataFalta then leaves the "no Estoque" part out
    // of the message.
    if (itens.FieldByName("CODMUL").AsInteger() != 0)
        e->DesMul = Texto(itens, "DESMUL");
    return e;
}

// 1. Items: one position per cell, reserve branch and location; a kit counts its own balance.
void TPosicoesEstoque::Itens(TValidacaoEstoqueList& lista) {
    TDbQuery& saldoKit = dm.SaldoKit(dm.Conexao());
    TDataSet& cabecalho = dm.qr_Pedido;
    const std::string tipPed = Texto(cabecalho, "TIPPED"), numPed = Texto(cabecalho, "NUMPED");
    const std::string filPed = Texto(cabecalho, "CODFIL");
    // Leaves before the field lookups below, which need the open dataset.
    if (!itens.Active())
        return;
    // read for every item: the fields are found once
    TField &flgEst = itens.FieldByName("FLGEST"), &tipEnt = itens.FieldByName("TIPENT"),
           &tipPro = itens.FieldByName("TIPPRO"), &valEst = itens.FieldByName("VALEST"),
           &filMatF = itens.FieldByName("FILMAT"), &codMatF = itens.FieldByName("CODMAT"),
           &codCorF = itens.FieldByName("CODCOR"), &codTamF = itens.FieldByName("CODTAM"),
           &filResF = itens.FieldByName("FILRES"), &codMulF = itens.FieldByName("CODMUL"),
           &qtdIte = itens.FieldByName("QTDITE");
    PercorreLinhas(itens, [&](int) {
        // The return leaves only this row's function, so the walk goes on with the next item.
        if (!ValidaEstoqueItem(flgEst.AsString(), tipEnt.AsString(), tipPro.AsString(), valEst.AsString(), sessao))
            return;
        const std::string filMat = filMatF.AsString(), codMat = codMatF.AsString();
        const std::string codCor = codCorF.AsString(), codTam = codTamF.AsString();
        const std::string filRes = filResF.AsString();
        const int codMul = codMulF.AsInteger();
        const std::string chave = ChavePosicao(filMat, codMat, codCor, codTam, filRes, codMul);
        // Items at the same position share one entry, so they are judged together. With a balance
        // of 5, items of 3 and 4 would each pass alone, but their sum of 7 is short by 2.
        TValidacaoEstoque* e = lista.Localiza(chave);
        if (!e) {
            // An item that opens components gets no entry here; Componentes counts what it
            // consumes. The question is asked only for a new key, and since a skipped item adds no
            // entry, a later item with the same key is asked again.
            if (doc.AbreComponentesItem(filMat, codMat, true, Texto(itens, "SEQTIN"), Texto(itens, "FILTIN"), codTam,
                                        codCor))
                return;
            auto nova = NovaEntrada(chave, filMat, codMat, codCor, codTam);
            DadosDoItem(*nova, itens);
            // The balance is obtained once per position, when its entry is created. Later items
            // with the same key only raise the quantity, so NUMFOR and the descriptive fields are
            // those of the first item.
            nova->Saldo = ObtemSaldoKit(saldoKit, filMat, codMat, false, sessao.VLDESTEXT, tipPed, numPed, filPed,
                                        Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
            // The raw pointer is taken before the move empties nova. The entry itself stays at the
            // same address while the list holds it, so e can still be used below.
            e = nova.get();
            lista.Adiciona(std::move(nova), chave);
        }
        e->Quantidade += qtdIte.AsFloat();
    });
}

// 2. Lots: one position per lot of a cell.
void TPosicoesEstoque::Lotes(TValidacaoEstoqueList& lista) {
    TDbConnection& db = dm.Conexao();
    PercorreLinhas(itens, [&](int) {
        // Lots are left out altogether when VLDESTEXT is on. The three lot fields must be filled;
        // a filled SEQLOT also guarantees that the key below carries the lot.
        if (!ValidaEstoqueItem(itens, sessao) || sessao.VLDESTEXT || Trim(Texto(itens, "NUMLOT")).empty() ||
            Trim(Texto(itens, "FILLOT")).empty() || Trim(Texto(itens, "SEQLOT")).empty())
            return;
        const std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT");
        const std::string codCor = Texto(itens, "CODCOR"), codTam = Texto(itens, "CODTAM");
        const std::string filRes = Texto(itens, "FILRES");
        const std::string filLot = Texto(itens, "FILLOT"), seqLot = Texto(itens, "SEQLOT");
        const int codMul = itens.FieldByName("CODMUL").AsInteger();
        // Two lots of one cell give two entries, each measured against its own balance, so a
        // surplus in one lot does not hide a shortage in the other.
        const std::string chave = ChavePosicao(filMat, codMat, codCor, codTam, filRes, codMul, filLot, seqLot);
        TValidacaoEstoque* e = lista.Localiza(chave);
        if (!e) {
            auto nova = NovaEntrada(chave, filMat, codMat, codCor, codTam);
            DadosDoItem(*nova, itens);
            nova->FilLot = filLot;
            nova->SeqLot = seqLot;
            nova->NumLot = Texto(itens, "NUMLOT");
            nova->Saldo = ObtemSaldoLote(db, filRes, filLot, seqLot, codMul);
            e = nova.get();
            lista.Adiciona(std::move(nova), chave);
        }
        e->Quantidade += Numero(itens, "QTDITE");
    });
}

// 3. Tint components: the formula's components times the item's quantity.
void TPosicoesEstoque::Componentes(TValidacaoEstoqueList& lista) {
    TDbQuery& saldoKit = dm.SaldoKit(dm.Conexao());
    TDataSet& cabecalho = dm.qr_Pedido;
    const std::string tipPed = Texto(cabecalho, "TIPPED"), numPed = Texto(cabecalho, "NUMPED");
    const std::string filPed = Texto(cabecalho, "CODFIL");
    TDbDataSet& comp = dm.qr_KITXGRA;
    // The kit query names the component's cell FILITE, CODITE, CORITE, TAMITE; the formula query FILMAT....
    const auto celula = [&comp](const char* pKit, const char* pTinta) {
        TField* f = comp.FindField(pKit);
        return (f ? *f : comp.FieldByName(pTinta)).AsString();
    };
    // A missing column reads as empty. For the test below, a missing TIPPRO therefore still counts
    // as material, while a missing VALEST leaves the component out.
    const auto opcional = [&comp](const char* pCampo) {
        TField* f = comp.FindField(pCampo);
        return f ? f->AsString() : std::string();
    };
    PercorreLinhas(itens, [&](int) {
        const std::string estado = Texto(itens, "FLGEST"), tipEnt = Texto(itens, "TIPENT");
        // The item's own TIPPRO and VALEST are not asked here, unlike in the other two kinds. What
        // matters is whether each component is a material that validates stock, which the loop
        // tests.
        if (estado == "C" || estado == "E" || tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) ||
            tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) || !sessao.VALIDA_ESTOQUE_PEDIX)
            return;
        // Fills comp for this item, so it has to run for every item before the loop. False means
        // there are no components to count. The third argument is false here and true in Itens.
        if (!doc.AbreComponentesItem(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), false, Texto(itens, "SEQTIN"),
                                     Texto(itens, "FILTIN"), Texto(itens, "CODTAM"), Texto(itens, "CODCOR")))
            return;
        const std::string filRes = Texto(itens, "FILRES");
        const int codMul = itens.FieldByName("CODMUL").AsInteger();
        const double qtdItem = Numero(itens, "QTDITE");
        for (comp.First(); !comp.Eof(); comp.Next()) {
            if (!TDocumentoPedix::Material(opcional("TIPPRO")) || opcional("VALEST") != "T")
                continue;
            const std::string filMat = celula("FILITE", "FILMAT"), codMat = celula("CODITE", "CODMAT");
            const std::string codCor = celula("CORITE", "CODCOR"), codTam = celula("TAMITE", "CODTAM");
            // The cell is the component's, but the reserve branch and location are the item's. A
            // tint used by several items leaving from the same place therefore adds up in one
            // entry.
            const std::string chave = ChavePosicao(filMat, codMat, codCor, codTam, filRes, codMul);
            TValidacaoEstoque* e = lista.Localiza(chave);
            if (!e) {
                auto nova = NovaEntrada(chave, filMat, codMat, codCor, codTam);
                nova->RefPro = Texto(comp, "REFPRO");
                nova->Descricao = Texto(comp, "DESMAT") + " " + opcional("ESPMAT");
                nova->Unidade = opcional("MEDUNI");
                // The formula and its line number identify the first item that needed this
                // component; later items sharing the entry do not change them.
                nova->FilTin = Texto(itens, "FILTIN");
                nova->SeqTin = Texto(itens, "SEQTIN");
                nova->NumIte = StrToIntDef(opcional("NUMITE"), 0);
                nova->Saldo = ObtemSaldoKit(saldoKit, filMat, codMat, true, sessao.VLDESTEXT, tipPed, numPed, filPed,
                                            Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
                e = nova.get();
                lista.Adiciona(std::move(nova), chave);
            }
            // The formula's quantity is for one unit of the item: 0.25 of a component in an item
            // of 8 adds 2 to the entry.
            e->Quantidade += Numero(comp, "QTDITE") * qtdItem;
        }
    });
    // Releases the component rows of the last item once the walk is over.
    comp.Close();
}

// 4. Every entry short of stock, in list sequence: a request, or for lots the message when they are refused.
void TPosicoesEstoque::RelataFalta(const TValidacaoEstoqueList& pLista, int pTipo, const TStringList& Autorizacoes,
                                   TValidacaoEstoqueRetorno& Resultado) {
    for (const auto& e : pLista) {
        // Both amounts and their difference go through R4, so that the tiny leftovers of
        // floating-point sums and products do not show up as a shortage. A balance equal to the
        // quantity is enough.
        const double diferenca = R4(e->Saldo) - R4(e->Quantidade);
        if (R4(diferenca) >= 0)
            continue;
        std::string local = " na Filial: " + e->NomFil;
        if (!Trim(e->DesMul).empty())
            local += " no Estoque: " + e->DesMul;
        const std::string inicio = "Falta(m) " + Falta(diferenca) + " " + e->Unidade;
        if (pTipo == TDocumentoPedix::veItens) {
            Resultado.Valido = false;
            doc.AdicionaErro(inicio + " para o produto " + Trim(e->RefPro) + "    (" + e->Descricao + " )" + local,
                             e->FilMat, e->CodMat, e->CodCor, e->CodTam, 8, Autorizacoes, 0);
        } else if (pTipo == TDocumentoPedix::veLotes) {
            // A user with this permission may sell beyond the lot's balance: nothing is reported
            // and Valido is left as it was.
            if (sessao.Permitido(Permissao::EstoqueLote))
                continue;
            const std::string mensagem = inicio + " para o Lote: " + e->NumLot + " do produto " + Trim(e->RefPro) +
                                         "    (" + e->Descricao + " )" + local;
            // SEMESTLOTE 2 turns the lot shortage into a request. Any other value only gathers the
            // text in Resultado.Mensagem, one line per lot. Either way the result becomes invalid.
            if (sessao.SEMESTLOTE == 2)
                doc.AdicionaErro(mensagem, e->FilMat, e->CodMat, e->CodCor, e->CodTam, 93, Autorizacoes, 0);
            else
                Resultado.Mensagem += mensagem + "\r\n";
            Resultado.Valido = false;
        } else {
            Resultado.Valido = false;
            doc.AdicionaErro(inicio + " para o item de tinta " + Trim(e->RefPro) + " (" + e->Descricao + " )" + local,
                             e->FilMat, e->CodMat, e->CodCor, e->CodTam, 8, Autorizacoes, 0);
        }
    }
}

} // namespace

bool TDocumentoPedix::Material(const std::string& pTipPro) {
    const std::string t = Trim(pTipPro);
    // Tested by exclusion, so an empty or unknown type is treated as material.
    return t != "1" && t != "2";
}

std::string TDocumentoPedix::Obtem_FilRes(const std::string& pTipEnt) {
    const TSessao& s = Sessao();
    // Without a configured deposit the current branch stands in for it, so the deposit answers
    // below still name a branch.
    const std::string deposito = s.FilialDeposito.empty() ? s.FilialAtual : s.FilialDeposito;
    const std::string& filialDav = FilialPedido;
    // 1. and 2.
    if (!pTipEnt.empty()) {
        EscreveLogPedido("Obtem_FilRes", "TipoEntrega = " + pTipEnt);
        // The registered delivery kind decides first: EntregaFilial 2 gives the deposit and any
        // other nonzero value the DAV's branch. Zero, an unregistered kind or an unloaded list
        // falls through to the fixed codes.
        if (const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(pTipEnt) : nullptr;
            tipo && tipo->EntregaFilial != 0)
            return tipo->EntregaFilial == 2 ? deposito : filialDav;
    }
    // 3. 1 Entrega Direta and 3 Retira no Depósito leave from the deposit.
    if (pTipEnt.empty())
        return filialDav;
    // Compared as a number, so "1" and "01" are alike. A code that is not numeric becomes -1 and
    // ends at the DAV's branch.
    const int codigo = StrToIntDef(Trim(pTipEnt), -1);
    return codigo == 1 || codigo == 3 ? deposito : filialDav;
}

// Tipos is a set of bits, so one call can check several kinds. Their outcomes accumulate in
// Resultado: any shortage that is reported makes it invalid, and no later kind makes it valid
// again.
void TDocumentoPedix::ValidaEstoqueItens(const TStringList& Autorizacoes, int Tipos,
                                         TValidacaoEstoqueRetorno& Resultado) {
    EscreveLogPedido("ValidaEstoqueItens", "1");
    Resultado = {};
    TControlesDesligados congelado(Dados().qr_Item);
    TPosicoesEstoque posicoes(*this);
    // The sequence of this table is the sequence in which requests and messages are produced:
    // items, lots, components.
    const std::pair<int, void (TPosicoesEstoque::*)(TValidacaoEstoqueList&)> tipos[] = {
        {veItens, &TPosicoesEstoque::Itens},
        {veLotes, &TPosicoesEstoque::Lotes},
        {veComponentes, &TPosicoesEstoque::Componentes}};
    for (auto [tipo, lista] : tipos)
        if (Tipos & tipo) {
            // Each kind starts with an empty list. Items and components build keys of the same
            // form, so a shared list would mix their quantities and report an entry under the
            // wrong kind.
            TValidacaoEstoqueList entradas;
            (posicoes.*lista)(entradas);
            posicoes.RelataFalta(entradas, tipo, Autorizacoes, Resultado);
        }
    EscreveLogPedido("ValidaEstoqueItens", "2");
}
