/*
 * Turns the checkout's XML text into a list of transactions with their operations. addXML parses
 * and keeps the document; newTransacoes then walks it and calls LeTransacao for each element.
 * LeTransacao fills the header, the participant and the addresses, and last runs the dispatch
 * table, whose steps call the loader of each operation and hang the result on the transaction.
 * Errors in parsing or in finding the root are logged and give false or an empty list, while an
 * error inside a transaction goes to the caller.
 */
#include "fiscal/intake/KVUTransacaoLoadXMLDAO.h"

#include "fiscal/intake/KVUBonusLoadXMLDAO.h"
#include "fiscal/intake/KVUCancelamentoLoadXMLDAO.h"
#include "fiscal/intake/KVUChequeLoadXMLDAO.h"
#include "fiscal/intake/KVUContaCorrenteLoadXMLDAO.h"
#include "fiscal/intake/KVUCopiaTransacao.h"
#include "fiscal/intake/KVUCupomFiscalLoadXMLDAO.h"
#include "fiscal/intake/KVUDevolucaoLoadXMLDAO.h"
#include "fiscal/intake/KVUDocEmitidoEletronicoLoadXMLDAO.h"
#include "fiscal/intake/KVUDocEmitidoLoadXMLDAO.h"
#include "fiscal/intake/KVUFechaCaixaLoadXMLDAO.h"
#include "fiscal/intake/KVUFormulaLoadXMLDAO.h"
#include "fiscal/intake/KVULancamentosFinanceirosLoadXMLDAO.h"
#include "fiscal/intake/KVUOrcamentoLoadXMLDAO.h"
#include "fiscal/intake/KVUPagamentosLoadXMLDAO.h"
#include "fiscal/intake/KVUPendenciasLoadXMLDAO.h"
#include "fiscal/intake/KVURecebimentoDeTerceiroLoadXMLDAO.h"
#include "fiscal/intake/KVURecebimentosDeClientesLoadXMLDAO.h"
#include "fiscal/intake/KVUReducaoZLoadXMLDAO.h"
#include "fiscal/intake/KVUSangriaOuReforcoLoadXMLDAO.h"
#include "fiscal/intake/KVUSolicitaCreditoLoadXMLDAO.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/XmlError.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

#include <initializer_list>

namespace {

using TT = TEnumTipoTransacao;

// Default handed to StrParaIntPadrao for the country of participants and of addresses.
constexpr int cCodigoPaisBrasil = 1058;
constexpr int cTamanhoObservacaoParticipante = 254;
constexpr int cTamanhoRelease = 99;

// A text bound for the log: masked, or nothing when it does not parse, so that no unmasked text gets there.
std::string TextoParaLog(const std::string& pTexto) {
    // Both callers are already handling an error and only want text for the log, so a failed parse
    // must not raise again and hide the first message.
    try {
        return MascaraXMLTransacao(pTexto);
    } catch (const EXMLError&) {
        return std::string();
    }
}

bool Entre(TT pTipo, std::initializer_list<TT> pTipos) {
    for (TT t : pTipos)
        if (t == pTipo)
            return true;
    return false;
}

// What a dispatch step sees: the transaction being built and its elements.
struct TLeitura {
    // A reference to the transaction LeTransacao is still building, so a step writes straight into
    // it and later steps see the change. The header, participant and addresses are already filled
    // by then.
    TTransacao& T;
    IXMLTransacaoType* X;
    IXMLOperacaoType* Op;
    IXMLDocEmitidoType* Doc;
};

// Builds a document of its own for the order of D2 or D3. It goes to the order and not to the
// transaction, whose document is set by D1.
std::unique_ptr<TDocEmitido> DocDoPedido(TLeitura& l) {
    return TDocEmitidoLoadXMLDAO(&l.T, l.Doc, l.X->LancamentosFinanceiros()).newDocEmitido();
}

// Shared by D13 to D16, which fill the same field from different elements. Their types do not
// overlap, so one transaction runs at most one of them and no list is replaced by another.
void RecebimentoDeTerceiro(TLeitura& l, std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> pLista) {
    l.T.ListaRecebimentoDeTerceiro = std::move(pLista);
}

struct TPassoDespacho {
    // A test and its action as plain function pointers: the lambdas capture nothing and get all
    // they need through TLeitura. Several steps can apply to one transaction. D5, D9, D12 and D21
    // test the elements instead of the type, so they are not tied to one kind of transaction.
    bool (*Aplica)(TLeitura&);
    void (*Executa)(TLeitura&);
};

// D1 to D21, in this order.
const TPassoDespacho cDespacho[] = {
    // D1
    {[](TLeitura& l) {
         // A document number "0" counts as absent except for ttRecebePendencia: a ttCupomFiscal
         // numbered "0" gets no document, a ttRecebePendencia numbered "0" does. An empty number
         // stops both.
         const std::string numero = l.Doc->Numero();
         return !numero.empty() && (numero != "0" || l.T.Tipo == TT::ttRecebePendencia);
     },
     [](TLeitura& l) {
         IXMLLancamentosFinanceirosType* lf = l.X->LancamentosFinanceiros();
         // A type outside both branches passes the test but gets nothing here. A ttDAVOS numbered
         // "15" is such a case; D2 builds its document.
         if (l.T.Tipo == TT::ttCupomFiscal)
             l.T.AssumeDocEmitido(TCupomFiscalLoadXMLDAO(&l.T, l.Doc, lf).newDocEmitido());
         else if (Entre(l.T.Tipo,
                        {TT::ttNotaFiscal, TT::ttNFCe, TT::ttSAT, TT::ttRecibo, TT::ttRPS, TT::ttRecebePendencia}))
             l.T.AssumeDocEmitido(TDocEmitidoEletronicoLoadXMLDAO(&l.T, l.Doc, lf).newDocEmitido());
     }},
    // D2
    {[](TLeitura& l) { return l.T.Tipo == TT::ttDAVOS; },
     [](TLeitura& l) {
         // The order must exist before the document is attached to it on the next line. Unlike D3,
         // this step does not look at the document's number.
         l.T.Orcamento = TOrcamentoLoadXMLDAO(&l.T, l.Doc, l.X->LancamentosFinanceiros()).NewOrcamentoDavOS();
         l.T.Orcamento->SetDocEmitido(DocDoPedido(l));
     }},
    // D3
    {[](TLeitura& l) {
         // The version is compared as text: "X4.1" is greater than "X4", but "X4" itself is not.
         // An empty version, which LeVersaoSistema leaves for a text without ".r", is not greater
         // either, so the number then decides.
         const std::string numero = l.Doc->Numero();
         return l.T.Tipo == TT::ttPreVenda && (l.T.VersaoSistema > "X4" || (!numero.empty() && numero != "0"));
     },
     [](TLeitura& l) {
         l.T.Orcamento = TOrcamentoLoadXMLDAO(&l.T, l.Doc, l.X->LancamentosFinanceiros()).NewOrcamentoPreVenda();
         l.T.Orcamento->SetDocEmitido(DocDoPedido(l));
     }},
    // D4
    {[](TLeitura& l) { return l.T.Tipo == TT::ttFechaCaixa; },
     [](TLeitura& l) {
         // The cash closing is built in any case, the list of pending items only when the element
         // has some. With none, ListaPendencias is left as it was.
         l.T.FechaCaixa = TFechaCaixaLoadXMLDAO(&l.T, l.Op->FechaCaixa()).newFechaCaixa();
         IXMLCaixaPendenciasType* pendencias = l.Op->FechaCaixa()->CaixaPendencias();
         if (pendencias->Count() > 0)
             l.T.ListaPendencias = TPendenciasLoadXMLDAO(&l.T).NewPendencias(pendencias);
     }},
    // D5
    {[](TLeitura& l) { return !l.Op->LeituraZ()->CRZ().empty() && !l.Op->LeituraZ()->Data().empty(); },
     [](TLeitura& l) { l.T.AssumeReducaoZ(TReducaoZLoadXMLDAO(&l.T, l.Op->LeituraZ()).newReducaoZ()); }},
    // D6
    {[](TLeitura& l) {
         return Entre(l.T.Tipo, {TT::ttReforco, TT::ttSangria});
     },
     [](TLeitura& l) {
         l.T.AssumeSangriaOuReforco(TSangriaOuReforcoLoadXMLDAO(&l.T, l.Op->SangriaOuReforco()).newSangriaOuReforco());
     }},
    // D7
    {[](TLeitura& l) { return l.T.Tipo == TT::ttRecebimentoDeClientes; },
     [](TLeitura& l) {
         // The contents are moved into the transaction's own list; the temporary holder and the
         // loader end with this statement.
         l.T.ListaRecebimentos =
             std::move(*TRecebimentosDeClientesLoadXMLDAO(&l.T, l.Op->RecebimentosDeClientes()).newRecebimento());
     }},
    // D8
    {[](TLeitura& l) {
         return Entre(l.T.Tipo, {TT::ttDepositoCCC, TT::ttRetiradaCCC, TT::ttResgateBonus, TT::ttRessarcimentoDeVale});
     },
     [](TLeitura& l) {
         l.T.AssumeContaCorrente(TContaCorrenteLoadXMLDAO(&l.T, l.Op->ContaCorrente()).NewContaCorrente());
     }},
    // D9
    {[](TLeitura& l) { return l.X->LancamentosFinanceiros()->Count() > 0; },
     [](TLeitura& l) {
         // Both lists are read from the same element: one as financial entries, the other as
         // payments.
         IXMLLancamentosFinanceirosType* lf = l.X->LancamentosFinanceiros();
         l.T.LancamentosFinanceiros =
             std::move(*TLancamentosFinanceirosLoadXMLDAO(&l.T, lf).newLancamentosFinanceiros());
         l.T.ListaPagamentos = std::move(*TPagamentosLoadXMLDAO(&l.T, lf).newPagamentos());
     }},
    // D10
    {[](TLeitura&) { return true; },
     [](TLeitura& l) {
         // Runs for each dispatched transaction without a test; an element with no blocks simply
         // adds nothing.
         IXMLBloqueiosType* bloqueios = l.X->Bloqueios();
         for (int i = 0, n = bloqueios->Count(); i < n; ++i) {
             auto b = std::make_unique<TBloqueio>();
             b->Chave = bloqueios->Items(i)->Chave();
             l.T.ListaBloqueios.push_back(std::move(b));
         }
     }},
    // D11
    {[](TLeitura& l) {
         return Entre(l.T.Tipo,
                      {TT::ttCancelaPreVenda, TT::ttEstornoDeTransacao, TT::ttCancelamentoUltimoCF, TT::ttDevolucao});
     },
     [](TLeitura& l) {
         // All four types read the same "Cancelamento" element. A return is appended to a list,
         // while the others set the transaction's single cancellation.
         if (l.T.Tipo == TT::ttDevolucao)
             l.T.ListaDevolucao.Add(TDevolucaoLoadXMLDAO(&l.T, l.Op->Cancelamento()).NewDevolucao());
         else
             l.T.AssumeCancelamento(TCancelamentoLoadXMLDAO(&l.T, l.Op->Cancelamento()).newCancelamento());
     }},
    // D12
    {[](TLeitura& l) { return l.Op->RetiradaDeCheques()->Count() > 0; },
     [](TLeitura& l) { l.T.ListaRetiradaCheques = TChequeLoadXMLDAO(&l.T, l.Op->RetiradaDeCheques()).NewCheques(); }},
    // D13
    {[](TLeitura& l) { return l.T.Tipo == TT::ttRecebimentoTerceiros; },
     [](TLeitura& l) {
         RecebimentoDeTerceiro(l, TRecebimentoDeTerceiroLoadXMLDAO(&l.T).NewRecebimento(l.Op->RecebimentoDeTerceiro()));
     }},
    // D14
    {[](TLeitura& l) { return l.T.Tipo == TT::ttRecargaTelefone; },
     [](TLeitura& l) {
         RecebimentoDeTerceiro(l, TRecebimentoDeTerceiroLoadXMLDAO(&l.T).NewRecebimento(l.Op->RecargaTelefone()));
     }},
    // D15
    {[](TLeitura& l) { return l.T.Tipo == TT::ttValeGas; },
     [](TLeitura& l) {
         RecebimentoDeTerceiro(l, TRecebimentoDeTerceiroLoadXMLDAO(&l.T).NewRecebimento(l.Op->ValeGas()));
     }},
    // D16
    {[](TLeitura& l) {
         return Entre(l.T.Tipo, {TT::ttValePresente, TT::ttRecargaValePresente});
     },
     [](TLeitura& l) {
         RecebimentoDeTerceiro(l, TRecebimentoDeTerceiroLoadXMLDAO(&l.T).NewRecebimento(l.Op->ValePresente()));
     }},
    // D17
    {[](TLeitura& l) { return l.T.Tipo == TT::ttTrocaSenha; },
     [](TLeitura& l) { l.T.Usuario->Senha = l.Op->TrocaDeSenha()->Nova(); }},
    // D18
    {[](TLeitura& l) { return l.T.Tipo == TT::ttRecebePendencia; },
     [](TLeitura& l) {
         // Fills the same field as D4 but from another element; the two steps ask for different
         // types, so they never both run.
         l.T.ListaPendencias = TPendenciasLoadXMLDAO(&l.T).NewPendencias(l.Op->RecebimentosPendencias());
     }},
    // D19
    {[](TLeitura& l) { return l.T.Tipo == TT::ttFormula; },
     [](TLeitura& l) { l.T.Formula = TFormulaLoadXMLDAO(&l.T).NewFormula(l.Op->Formula()); }},
    // D20
    {[](TLeitura& l) { return l.T.Tipo == TT::ttSolicitaCredito; },
     [](TLeitura& l) {
         l.T.SolicitaCredito = TSolicitaCreditoLoadXMLDAO(&l.T).NewSolicitaCredito(l.Op->SolicitaCredito());
     }},
    // D21
    {[](TLeitura& l) { return l.Op->BonusDaTransacao()->Count() >= 1; },
     [](TLeitura& l) { l.T.ListaBonus = TBonusLoadXMLDAO(&l.T, l.Op->BonusDaTransacao()).NewListaBonus(); }},
};

// Table T, rows 11 and 13.
void LeVersaoSistema(TTransacao& t, const std::string& pVersao) {
    // Splits at the first ".r": "X4.r12" gives version "X4" and release 12. Without it the version
    // is cleared and the release is read from the second character on, so "X123" gives 123.
    const size_t r = pVersao.find(".r");
    if (r == std::string::npos) {
        t.VersaoSistema.clear();
        t.Release = StrParaInt(Copy(pVersao, 2, Length(pVersao)));
    } else {
        t.VersaoSistema = pVersao.substr(0, r);
        t.Release = StrParaInt(Copy(pVersao.substr(r + 2), 1, cTamanhoRelease));
    }
}

// Table P.
void LeParticipante(TTransacao& t, IXMLParticipanteType* x) {
    // Fills the participant LeTransacao has already created with its key. The transaction's end
    // time and user must be set before the call, as they are copied here.
    TParceiro& p = *t.Participante;
    p.TipoPessoa = TEnum::TipoParceiroFromInt(StrParaInt(x->TipoPessoa()));
    p.Documento = x->Documento();
    p.RazaoSocial = x->RazaoSocial();
    p.NomeFantasia = x->NomeFantasia();
    p.eMail = x->eMail();
    p.DatNas = TextoParaDataHora(x->Nascimento());
    p.CodSex = TEnum::SexoFromInt(StrParaInt(x->Sexo()));
    p.EstadoCivil = TEnum::EstadoCivilFromInt(StrParaInt(x->EstadoCivil()));
    p.SetDocumento2(x->Documento2());
    p.Documento2Orgao = x->Documento2Orgao();
    p.Documento2Uf = x->Documento2Uf();
    p.Documento2Emissao = TextoParaDataHora(x->Documento2Emissao());
    p.Observ = Copy(x->Observacao(), 1, cTamanhoObservacaoParticipante);
    p.CelularDDD = x->CelularDDD();
    p.Celular = x->Celular();
    // Also read by LeEndereco: once set, the addresses no longer supply the participant's
    // document.
    p.Gravar = true;
    p.DataOperacao = t.Fim;
    p.Usuario = t.UsuarioCompartilhado();
    // Inverted on purpose of meaning: a final consumer is not a reseller, so a true
    // "ConsumidorFinal" gives false here.
    p.Revenda = !StrParaBool(x->ConsumidorFinal());
    p.CodigoPais = StrParaIntPadrao(x->PaisChave(), cCodigoPaisBrasil);
    p.FidelizacaoChave = StrParaInt(x->FidelizacaoChave());
    p.EntidadeIsenta = StrParaBool(x->EntidadeIsenta());
    p.DetalheTipoParceiro = TEnum::DetTipoParceiroFromStr(x->EsferaGoverno());
    p.ValorLimiteCredito = TextoPontoParaCurr(x->LimiteCredito());
    p.Denegado = TEnum::ParceiroDenegadoFromInt(StrParaInt(x->CNPJnoSefaz()));
    p.RegimeTributario = StrParaBool(x->SimplesNacional()) ? TEnumRegimeTributario::rtSimplesNacional
                                                           : TEnumRegimeTributario::rtRegimeNormal;
    // An empty text or "0" leaves Sufram untouched instead of storing a placeholder.
    const std::string suframa = x->Suframa();
    if (!suframa.empty() && suframa != "0")
        p.Sufram = suframa;
    auto chave = std::make_unique<TParceiroChaveCheckout>();
    const std::string local = x->LocalInclusao();
    // The place text holds the branch in its first three characters and the ECF in the next three:
    // "001002" gives "001" and "002". With "IdInclusao" they form the key the checkout gave the
    // participant.
    chave->Filial = Copy(local, 1, 3);
    chave->NumeroECF = Copy(local, 4, 3);
    chave->Chave = StrParaInt(x->IdInclusao());
    p.SetChaveCheckout(std::move(chave));
}

// Table E.
std::unique_ptr<TEndereco> LeEndereco(TTransacao& t, IXMLTransacaoType* xt, IXMLEnderecoType* x) {
    // Builds one address for the caller to add to the participant's list. It may also change the
    // participant, so it has to run after LeParticipante.
    TParceiro& p = *t.Participante;
    // When LeParticipante was skipped, the participant's document is taken from the address. With
    // several addresses each one overwrites it, and the last stays.
    if (!p.Gravar)
        p.Documento = x->DocumentoParticipante();
    auto endereco = std::make_unique<TEndereco>(x->Chave());
    TEndereco& e = *endereco;
    // The two texts are joined before the conversion, not added: "80010" and "000" give 80010000.
    e.CEP = StrParaInt(x->CEP() + x->Logradouro());
    e.Tipo = StrParaInt(x->TipoChave());
    e.Logradouro = x->NomeLogradouro();
    e.Numero = x->Numero();
    e.Comple = x->Complemento();
    e.Bairro = x->Bairro();
    e.SetDDD(x->DDD());
    e.SetTelefone(x->Telefone());
    e.Documento = x->Documento();
    e.Documento2 = x->Documento2();
    e.InsMun = x->InscricaoMunicipal();
    e.CodIbg = StrParaInt64(x->CidadeChave());
    // Set for each address, even when the block below is skipped; that block fills this same
    // object through its getter and needs it to be there.
    e.SetChaveAlternativaParceiro(std::make_unique<TParceiroChaveCheckout>());
    e.Gravar = true;
    // Only an address with a positive "Id" gets the checkout's alternative keys; otherwise the
    // parent key stays as constructed.
    if (StrParaInt(x->Id()) > 0) {
        const std::string local = x->LocalInclusao();
        e.ChaveAlternativaParceiro()->Filial = Copy(local, 1, 3);
        e.ChaveAlternativaParceiro()->NumeroECF = Copy(local, 4, 3);
        e.ChaveAlternativaEndereco = StrParaInt(x->IdInclusao());
        // The participant's own "IdInclusao" comes first; the transaction's "ParticipanteId"
        // stands in when it is empty.
        const std::string idParticipante = xt->Participante()->IdInclusao();
        e.ChaveAlternativaParceiro()->Chave =
            StrParaInt(!idParticipante.empty() ? idParticipante : xt->ParticipanteId());
    }
    e.Usuario = t.UsuarioCompartilhado();
    e.CodPai = StrParaIntPadrao(x->PaisChave(), cCodigoPaisBrasil);
    // The name has its own default, decided apart from the country code: an address with a code
    // but no name is still given "BRASIL".
    const std::string pais = x->PaisNome();
    e.Pais = pais.empty() ? "BRASIL" : pais;
    e.NomeRecebedor = x->NomeRecebedor();
    e.TipoLogradouro.clear();
    return endereco;
}

} // namespace

TTransacaoLoadXMLDAO::TTransacaoLoadXMLDAO() = default;

TTransacaoLoadXMLDAO::~TTransacaoLoadXMLDAO() = default;

// Raises: transactions come from the text given to addXML, through newTransacoes.
void TTransacaoLoadXMLDAO::CarregaLista() {
    throw Exception("TTransacaoLoadXMLDAO.CarregaLista não implementado.");
}

// Replaces the document held so far. False means the text was refused and logged.
bool TTransacaoLoadXMLDAO::addXML(const std::string& pXml) {
    try {
        // Raised inside the try so that an empty text is logged and refused the same way as one
        // that does not parse.
        if (pXml.empty())
            throw Exception("Conteúdo vazio");
        // Read-only: a read of an absent member creates nothing, so the document stays as the checkout sent it.
        FXmlDoc = std::make_unique<TXMLDocument>(TXMLDocument::Parse(pXml, true));
        return true;
    } catch (const Exception& e) {
        // A failed parse leaves the earlier document in place, so it is dropped here; otherwise
        // newTransacoes would return the transactions of the previous text.
        FXmlDoc.reset();
        GravaLog("ERRO Ao ler XML: " + std::string(e.what()) + "\r\n" + TextoParaLog(pXml), true);
        return false;
    }
}

// Without a document the list is empty, not null. One transaction that raises loses the whole
// list, as no partial result is returned.
std::unique_ptr<TKorvelList<TTransacao>> TTransacaoLoadXMLDAO::newTransacoes() {
    auto lista = std::make_unique<TKorvelList<TTransacao>>();
    if (!FXmlDoc)
        return lista;
    IXMLTransacoesType* transacoes = nullptr;
    // Guards the search for the root only. The loop below stays outside, so that errors of a
    // single transaction reach the caller instead of being logged as an empty result.
    try {
        transacoes = GetTransacoes(*FXmlDoc);
    } catch (const Exception& e) {
        GravaLog("ERRO ao ler XML de transações: " + std::string(e.what()) + "\r\n" +
                     TextoParaLog(FXmlDoc->SaveToText()),
                 true);
        return lista;
    }
    // Each operation loader lives for its step only; an error leaves with the list, which frees what it holds.
    IXMLTransacaoTypeList* itens = transacoes->Transacao();
    for (int i = 0, n = itens->Count(); i < n; ++i)
        lista->Add(LeTransacao(transacoes, itens->Items(i)));
    return lista;
}

std::unique_ptr<TTransacao> TTransacaoLoadXMLDAO::LeTransacao(IXMLTransacoesType* r, IXMLTransacaoType* x) {
    // 9: the markup as the checkout sent it, taken before anything reads the element.
    const std::string markup = x->Element().Markup();
    // 4: table T
    const std::string id = x->Id();
    // Branch, ECF and the laboratory flag are read from the root element, the other header fields
    // from the transaction's own element. The header is filled first because the participant, the
    // addresses and the dispatch steps read from it.
    auto transacao = std::make_unique<TTransacao>(id);
    TTransacao& t = *transacao;
    t.Id = StrParaInt64(id);
    t.Filial = r->Filial();
    t.COO = StrParaInt(x->COO());
    t.Observacao = x->Observacao();
    t.CRO = StrParaInt(x->CRO());
    t.AssinaturaOk = StrParaBool(x->AssinaturaOk());
    t.EcfAtivo = StrParaBool(x->EcfAtivo());
    t.MotivoFechamento = StrParaInt(x->MotivoFechamento());
    t.GRG = StrParaInt(x->GRG());
    t.Fim = TextoParaDataHora(x->Fim());
    const std::string versao = x->VersaoSistema();
    t.VersaoBancoDados = StrParaInt(x->VersaoBase());
    // Has to come before the dispatch, where D3 compares the version.
    LeVersaoSistema(t, versao);
    t.Situacao = x->Situacao();
    t.Inicio = TextoParaDataHora(x->Inicio());
    t.DataFiscal = TextoParaDataHora(x->DataFiscal());
    t.GNF = StrParaInt(x->GNF());
    t.PortadorChave = x->PortadorChave();
    t.AssumeUsuario(std::make_unique<TUsuario>(x->UsuarioChave()));
    t.CCF = StrParaInt(x->CCF());
    t.IdAnterior = StrParaInt(x->IdAnterior());
    t.Tipo = TEnum::TipoTransacaoFromInt(StrParaInt(x->Tipo()));
    t.CDC = StrParaInt(x->CDC());
    t.CaixaId = StrParaInt(x->CaixaId());
    t.UnidadeDeNegociosChave = x->UniNegChave();
    t.IdNoServidor = StrParaInt64(x->IdNoServidor());
    t.NumeroInstalacao = StrParaInt(x->Instalacao());
    t.Laboratorio = StrParaBool(r->Laboratorio());
    t.NumeroECF = r->ECF();
    // The element's amount goes to ValorOriginal; these two start from a default Currency.
    t.ValorEntrada = Currency();
    t.Valor = Currency();
    t.ValorOriginal = TextoPontoParaCurr(x->Valor());
    // Created even when the element brings no participant data, because LeEndereco and the address
    // list below use it without a test.
    t.AssumeParticipante(std::make_unique<TParceiro>(x->ParticipanteChave()));
    IXMLOperacaoType* operacao = x->Operacao();
    // 5
    if (t.Tipo == TT::ttRecebePendencia) {
        // Has to be set before the dispatch, since operation loaders copy NumeroECF from the
        // transaction.
        t.NumeroECF = "000";
    } else {
        // A cancellation of a ttRecebePendencia gets the same "000" as the transaction it cancels.
        // Zero is tested first, so that it is not converted to a type.
        const int cancelada = StrParaInt(Trim(operacao->Cancelamento()->TipoDaTransacaoCancelada()));
        if (cancelada != 0 && TEnum::TipoTransacaoFromInt(cancelada) == TT::ttRecebePendencia)
            t.NumeroECF = "000";
    }
    // 6
    IXMLParticipanteType* participante = x->Participante();
    // Both texts are needed. If one is empty, the participant keeps just its key and Gravar is not
    // set here, which LeEndereco relies on.
    if (!participante->Documento().empty() && !participante->TipoPessoa().empty())
        LeParticipante(t, participante);
    // 7
    IXMLEnderecosType* enderecos = x->Enderecos();
    for (int i = 0, n = enderecos->Count(); i < n; ++i)
        t.Participante->EnderecoList().Add(LeEndereco(t, x, enderecos->Items(i)));
    // 8
    const bool cancelada = t.Situacao == "C";
    // A cancelled transaction is dispatched for these four types only. A cancelled ttSangria keeps
    // its header, participant and addresses but gets no movement.
    if (!cancelada || Entre(t.Tipo, {TT::ttCupomFiscal, TT::ttNotaFiscal, TT::ttDAVOS, TT::ttPreVenda})) {
        TLeitura leitura{t, x, operacao, operacao->DocEmitido()};
        for (const TPassoDespacho& passo : cDespacho)
            if (passo.Aplica(leitura))
                passo.Executa(leitura);
    }
    // Stored for cancelled transactions too, whether or not they were dispatched.
    t.XML = markup;
    return transacao;
}
