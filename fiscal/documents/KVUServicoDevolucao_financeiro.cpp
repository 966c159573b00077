// Step 8 of a return run: the checkout-style transaction of every note, the receivables that settle the sale's
// open instalments and the note's own, the store credit of what is left and the two cash operations moving it.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVURecebimentoLoadDAO.h"
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "platform/rtl/CurrencyAbs.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUECF.h"
#include "shared/system/KVUSobreLojane.h"

#include <cmath>

namespace {

// Branch followed by sequence, with no separator. CriaRecebimentos stores this text as the key of
// a note's own receivable and RecebimentoDaNota searches for it, so both must go on building it
// here.
std::string ChaveDoc(const TDocEmitido& d) {
    return d.Filial.Texto() + d.Sequen.Texto();
}

// A document record keyed and filled with the note's branch and sequence.
std::unique_ptr<TDocEmitido> VinculoNota(const TDocEmitido& pNota) {
    // A separate record, not a pointer to the note: each DevolucaoVinculada takes ownership of
    // what it gets, and a split instalment needs one for each of its two halves.
    auto d = std::make_unique<TDocEmitido>(Variant(ChaveDoc(pNota)));
    d->Filial = pNota.Filial.Texto();
    d->Sequen = pNota.Sequen.Texto();
    return d;
}

std::string NumeroNota(TDocEmitido& pNota) {
    // Right-aligns the number with blanks to six characters, so 1234 becomes two blanks and 1234.
    // The credit's Documento and the first operation's Cupfis share this form.
    return PreencheEsquerda(IntToStr(pNota.GetDocumento()), U' ', 6);
}

} // namespace

// Decides which returns have financial records. The three steps after CriaTransacoes skip the
// others with this same test, which also keeps the counters of CriaContaCorrente and CriaOperacoes
// aligned.
bool TServicoDevolucao::DevolucaoComum(const TDevolucao& pDevolucao) {
    if (pDevolucao.TipoOperacao != TEnumDevolucaoTipoOperacao::dtoDevolucao)
        return false;
    return !TServicoDevolucaoHelper::IsRemessa(pDevolucao);
}

int TServicoDevolucao::PortadorECF() {
    auto ecf = Util()->DadosECF(In_FilialEmissao, In_ECFEmissao);
    if (!ecf)
        throw TKorvelException("Emissor de Cupom Fiscal não definido. \\nInforme em KVConfig > Venda > Emissor de "
                               "Cupom Fiscal. [CriaContaCorrente]");
    // An ECF without a bearer is accepted and yields code 0; only a missing ECF raises.
    return ecf->Portador ? ecf->Portador->Codigo : 0;
}

// Linear search by the note's branch and sequence. It finds only what CriaRecebimentos has already
// added, so that step must run first; the caller supplies the message because each step names
// itself in it.
TRecebimento& TServicoDevolucao::RecebimentoDaNota(const TDocEmitido& pNota, const char* pMensagem) {
    const std::string chave = ChaveDoc(pNota);
    for (int i = 0; i < FListaRecebimentos.Count(); ++i)
        if (FListaRecebimentos[i]->Chave == chave)
            return *FListaRecebimentos[i];
    throw TKorvelException(pMensagem);
}

// Unlike the following steps, this one covers every return of the list, shipments and reversals
// included. Each return must already have its NotaDevolucao.
void TServicoDevolucao::CriaTransacoes() {
    const TSobreLojane& sobre = TSobreLojane::GetSobreLojane();
    for (TDevolucao* devolucao : FListaDevolucao) {
        TDocEmitido& nota = *devolucao->NotaDevolucao;
        auto trn = std::make_unique<TTransacao>();
        trn->Filial = nota.Filial.Texto();
        trn->NumeroECF = "000";
        // The id is drawn per branch and ECF "000", the same pair stored in the record;
        // CriaOperacoes later copies all three into its operations.
        trn->IdNoServidor = static_cast<int64_t>(
            std::llround(Util()->Proximo_KV_COD("LID", "Log ID Transações", "CODFIL", "NUMECF", "TRN_ID", trn->Filial,
                                                "000", "", 12, true, "KV_LID", "", FDB->Conn())));
        trn->Id = 0;
        trn->NumeroInstalacao = 0;
        trn->Release = 0;
        trn->GNF = trn->GRG = trn->CDC = trn->COO = trn->CCF = 0;
        trn->Tipo = TEnumTipoTransacao::ttDevolucao;
        if (In_Transacao) {
            // TransacaoOrigem owns its object, so it receives a new one carrying just the
            // identifying fields, and In_Transacao itself is left untouched.
            auto origem = std::make_unique<TTransacao>(IntToStr(In_Transacao->Id));
            origem->Filial = In_Transacao->Filial;
            origem->NumeroECF = In_Transacao->NumeroECF;
            origem->IdNoServidor = In_Transacao->IdNoServidor;
            trn->TransacaoOrigem = std::move(origem);
        }
        trn->VersaoSistema = sobre.SistemaVersao();
        trn->VersaoBancoDados = sobre.BancoVersao();
        trn->DocEmitido = &nota;
        trn->Inicio = nota.DataHora;
        trn->Valor = nota.TotalDocumento();
        trn->Erro = false;
        trn->GravaErro = false;
        // The return keeps a plain pointer while the list owns the transaction. CriaOperacoes
        // reads it from there, so the list must outlive that use.
        devolucao->Transacao = trn.get();
        FListaTransacao.Add(std::move(trn));
    }
}

// Spends the value of each ordinary return on the sale's open instalments when the configuration
// asks for it, then records the note's own receivable and leaves the unspent part in FValorCC for
// the next two steps. It runs even when In_GeraFinanceiro is false.
void TServicoDevolucao::CriaRecebimentos() {
    for (TDevolucao* devolucao : FListaDevolucao) {
        if (!DevolucaoComum(*devolucao))
            continue;
        const int portador = PortadorECF();
        TDocEmitido& nota = *devolucao->NotaDevolucao;
        const TDocEmitido& venda = *VendaOrigem(*devolucao);
        // What is still to be distributed, held as a positive amount whatever the sign of the
        // note's total. With no instalments settled, all of it becomes credit.
        Currency valorCC = Abs(nota.TotalDocumento());

        const TConfiguracoes* cfg = FDB->Configuracoes();
        if (cfg && cfg->RecebeParcelaDevolucao) {
            // The first item alone identifies the sale whose instalments are loaded, as
            // VendaOrigem does, so the return needs at least one item.
            const TDevolucaoItem& primeiro = *devolucao->Itens[0];
            TRecebimentoLoadQueryDAO loader(primeiro.FilialDocOrigem, primeiro.SequenDocOrigem, "", "", false,
                                            FDB->TransacaoBancoDAO());
            auto carregados = loader.LiberaLista();
            // This sale's open receivables, settled in instalment order; those not taken go with the loaded list.
            TListaRecebimento abertas;
            // Runs backwards because Extract removes the entry: the indices still to be visited
            // stay valid. A null list starts at -1 and skips the loop.
            for (int i = carregados ? carregados->Count() - 1 : -1; i >= 0; --i)
                if ((*carregados)[i]->Situacao == TEnumSituacaoRecebimento::paAberto) {
                    auto r = carregados->Extract(i);
                    r->Update = true;
                    abertas.Add(std::move(r));
                }
            abertas.Sort<TRecebimentoComparerParcela>();
            // The count is fixed before the loop because a split appends its open remainder to the
            // same list; without this, the remainder could be visited as if it were one of the
            // loaded instalments.
            const int lidas = abertas.Count();
            for (int i = 0; i < lidas && valorCC > Currency(); ++i) {
                TRecebimento& r = *abertas[i];
                if (auto* doc = dynamic_cast<TDocEmitido*>(r.DocEmitido)) {
                    doc->NumeroECF = nota.NumeroECF.Texto();
                    doc->DataHora = venda.DataHora;
                    doc->DataFiscal = venda.DataFiscal;
                    doc->Devolucao = true;
                }
                r.Situacao = TEnumSituacaoRecebimento::paPago;
                r.DataPagamento = nota.DataHora;
                r.CodigoPortador = portador;
                // The instalment is closed without money coming in: paid is zero and the settled
                // amount goes into ValorDesconto as a negative.
                r.ValorPago = Currency();
                r.ValorTaxas = Currency();
                r.Usuario = nota.Usuario;
                r.SinalAtivo = r.SinalAtivo + 1;
                r.DevolucaoVinculada = VinculoNota(nota);
                r.AVista = venda.AVista;
                // For a return of 100 against instalments of 40, 40 and 40, the first two are
                // settled whole, leaving 60 and then 20. The third exceeds 20, so 20 of it is
                // settled and a new open receivable takes the other 20. An instalment equal to the
                // remaining value takes the other branch and leaves no remainder.
                if (r.ValorParcela > valorCC) {
                    r.ValorDesconto = -valorCC;
                    const auto* doc = dynamic_cast<const TDocEmitido*>(r.DocEmitido);
                    // The remainder keeps the instalment number and takes the next sub-number,
                    // padded to two characters: 0 gives a blank and 1. Blank or non-numeric text
                    // counts as 0.
                    const std::string sub =
                        PreencheEsquerda(IntToStr(StrToIntDef(Trim(r.NumeroSubParcela()), 0) + 1), U' ', 2);
                    auto resto = std::make_unique<TRecebimento>((doc ? ChaveDoc(*doc) : std::string()) +
                                                                r.NumeroParcela() + sub);
                    // False marks a new record, against the true set on the loaded instalments.
                    resto->Update = false;
                    resto->Situacao = TEnumSituacaoRecebimento::paAberto;
                    resto->DocEmitido = r.DocEmitido;
                    resto->SetNumeroParcela(r.NumeroParcela());
                    resto->DataVencimento = r.DataVencimento;
                    resto->CodigoMoeda = r.CodigoMoeda;
                    resto->Usuario = r.Usuario;
                    resto->SetNumeroSubParcela(sub);
                    resto->ValorParcela = r.ValorParcela - valorCC;
                    resto->SetCupomFiscal("");
                    resto->CodigoPortador = portador;
                    resto->ValorTaxas = Currency();
                    // Keeps the sub-number of the instalment it was split from, since its own has
                    // moved on by one.
                    resto->SetSubParcelaOriginal(r.NumeroSubParcela());
                    resto->SinalAtivo = 0;
                    resto->DevolucaoVinculada = VinculoNota(nota);
                    if (r.Plano) {
                        resto->Plano = std::make_unique<TPlanoDePagamento>(r.Plano->Chave);
                        resto->Plano->Filial = r.Plano->Filial;
                        resto->Plano->Codigo = r.Plano->Codigo;
                    }
                    abertas.Add(std::move(resto));
                } else {
                    r.ValorDesconto = -r.ValorParcela;
                }
                // ValorDesconto holds the amount just settled in either branch, so this reaches
                // zero after a split and ends the loop.
                valorCC = valorCC - Abs(r.ValorDesconto);
            }
            // Extracting from the front preserves the order: settled instalments first, any
            // untouched ones after them, then a remainder. Untouched ones are handed over too,
            // still open.
            while (abertas.Count() > 0)
                FListaRecebimentos.Add(abertas.Extract(0));
        }

        // The key is branch and sequence without an instalment number, which is what
        // RecebimentoDaNota looks for.
        auto propria = std::make_unique<TRecebimento>(ChaveDoc(nota));
        propria->DocEmitido = &nota;
        propria->SetNumeroParcela(" 1");
        propria->SetNumeroSubParcela(" 0");
        propria->ValorParcela = nota.TotalDocumento();
        propria->Situacao = TEnumSituacaoRecebimento::paPago;
        propria->DataVencimento = nota.DataHora;
        propria->DataPagamento = nota.DataHora;
        propria->ValorPago = -valorCC;
        // Paid and discount together account for the note's total. With a total of -100 and 30
        // unspent, paid is -30 and discount is 70, the part that settled instalments; -100 plus 70
        // gives the -30.
        propria->ValorDesconto = -(nota.TotalDocumento() + valorCC);
        propria->ValorTaxas = Currency();
        propria->CodigoPortador = portador;
        propria->CodigoMoeda = 0;
        propria->Usuario = nota.Usuario;
        propria->SinalAtivo = 1;
        propria->AVista = true;
        propria->Update = false;
        FListaRecebimentos.Add(std::move(propria));
        FValorCC[devolucao] = valorCC;
    }
}

// Creates one store credit for each ordinary return with value left over. It depends on
// CriaRecebimentos for both that value and the linked receivable.
void TServicoDevolucao::CriaContaCorrente() {
    if (!In_GeraFinanceiro)
        return;
    int contador = 1;
    for (TDevolucao* devolucao : FListaDevolucao) {
        if (!DevolucaoComum(*devolucao))
            continue;
        // A return absent from the map reads as zero and would get no credit.
        const Currency valorCC = FValorCC[devolucao];
        // The key stays in step with the operations' counter.
        if (valorCC == Currency()) {
            // With two ordinary returns leaving 0 and 50, the only credit gets key 2, and
            // CriaOperacoes also reaches 2 at the second return. Without this increment the lookup
            // there would fail.
            ++contador;
            continue;
        }
        TDocEmitido& nota = *devolucao->NotaDevolucao;
        TRecebimento& recebimento = RecebimentoDaNota(nota, "Recebimento não encontrado. [CriaContaCorrente]");
        const int portador = PortadorECF();
        auto cc = std::make_unique<TContaCorrente>(IntToStr(contador));
        cc->Filial = In_FilialEmissao;
        cc->Sequen = Util()->ProximoCodigo("KV_CCC", In_FilialEmissao);
        cc->Status = TEnumContaCorrenteStatus::ccsPagamento;
        cc->Usuario = nota.Usuario;
        cc->Cliente = nota.Participante;
        cc->DataOperacao = nota.DataHora;
        cc->TipoCCC = In_TipoCCC;
        cc->Valor = valorCC;
        cc->Complemento.clear();
        cc->Documento = nota.SerieInterna.Texto() + NumeroNota(nota);
        cc->DataFiscal = nota.DataFiscal;
        cc->NumeroECF = nota.NumeroECF.Texto();
        cc->Recebimento = &recebimento;
        cc->Portador = std::make_unique<TPortador>(portador);
        cc->TipoLancamento = TEnumContaCorrenteTipoLanc::tlDevolucaoVendaCC;
        cc->Update = false;
        FListaContaCorrente.Add(std::move(cc));
        ++contador;
    }
}

// Needs the three earlier steps: the transaction gives the operations their identity, the
// receivable their date and user, and the credit is linked to the second one.
void TServicoDevolucao::CriaOperacoes() {
    if (!In_GeraFinanceiro)
        return;
    int contador = 1;
    for (TDevolucao* devolucao : FListaDevolucao) {
        if (!DevolucaoComum(*devolucao))
            continue;
        TDocEmitido& nota = *devolucao->NotaDevolucao;
        // Looked up before the value is tested, so an ordinary return without its own receivable
        // raises even when nothing is left to credit.
        TRecebimento& recebimento = RecebimentoDaNota(nota, "Recebimento não encontrado! [CriaOperacoes]");
        const Currency valorCC = FValorCC[devolucao];
        if (valorCC > Currency()) {
            TContaCorrente* cc = nullptr;
            for (int i = 0; i < FListaContaCorrente.Count(); ++i)
                if (FListaContaCorrente[i]->Chave == IntToStr(contador))
                    cc = FListaContaCorrente[i];
            if (!cc)
                throw TKorvelException("C/C não encontrada! [CriaOperacoes]");
            const auto* trn = static_cast<const TTransacao*>(devolucao->Transacao);
            const auto* doc = dynamic_cast<const TDocEmitido*>(recebimento.DocEmitido);
            // The pair cancels out: for a credit of 30, item 1 is +30 tied to the receivable and
            // item 2 is -30, flagged as means of payment and tied to the credit. Numite tells them
            // apart within the same transaction.
            for (int item = 1; item <= 2; ++item) {
                auto op = std::make_unique<TOperacaoCaixa>();
                op->Filial = trn->Filial;
                op->Numecf = trn->NumeroECF;
                op->Trn_id = trn->IdNoServidor;
                op->Numite = item;
                op->Datope = doc ? doc->DataHora : TDateTime();
                op->Usuario = recebimento.Usuario;
                if (item == 1) {
                    op->Vlrope = Abs(valorCC);
                    op->Meipgt = false;
                    op->Cupfis = NumeroNota(nota);
                    op->Recebimento = &recebimento;
                } else {
                    op->Vlrope = -Abs(valorCC);
                    op->Meipgt = true;
                    op->ContaCorrente = cc;
                }
                FListaOperacoes.Add(std::move(op));
            }
        }
        // Advances for ordinary returns without credit too, matching the numbering in
        // CriaContaCorrente.
        ++contador;
    }
}
