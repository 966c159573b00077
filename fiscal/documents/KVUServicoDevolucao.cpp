/*
 * Runs a goods return from checking the request to the new notes, their stored records and the
 * XML. Devolve drives the steps in a fixed order: origin notes are loaded and linked to the
 * returned items first, because partner, series and fiscal checks all reach the sale through those
 * links. FListaDevolucao holds plain pointers to the returns being processed, while FNotasOrigem
 * and FDevolucoesVinculadas own what was loaded along the way. Checks fail by exception, which
 * Devolve turns into a result text after rolling back; the later steps report through status
 * strings in FRetDevolucao.
 */
#include "fiscal/documents/KVUServicoDevolucao.h"

#include "fiscal/dataaccess/KVUEnderecoDAO.h"
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "fiscal/documents/KVUContaCorrenteSaveDAO.h"
#include "fiscal/documents/KVUDevolucaoLoadQueryDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUOperacaoSaveDAO.h"
#include "fiscal/documents/KVURecebimentoSaveDAO.h"
#include "fiscal/documents/KVUTransacaoSaveDAO.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// Status texts that Devolve compares as whole strings. Aborte also begins the Retorno of a failed
// run, so callers can recognise it by its start.
const char* const Aborte = "**ABORTE**";
const char* const Ok = "OK";

[[noreturn]] void Falha(const std::string& pMensagem) {
    throw TKorvelException(pMensagem);
}

// Branch and code joined without separator or trimming, so both sides of a comparison have to
// carry the same padding.
std::string ChaveParceiro(const TParceiro& p) {
    return p.FilCli + p.CodCli;
}

} // namespace

// A null item counts as no remessa.
bool TServicoDevolucaoHelper::IsRemessa(const TDocEmitidoItem* pDocEmitidoItem) {
    return pDocEmitidoItem && pDocEmitidoItem->LancaEstoque == TEnumLancaEstoque::leConfirmaReserva;
}

// The first item decides for the whole return, and a return without items is no remessa. The item
// must already be linked by CarregaNotasOrigem, as an unlinked one gives false.
bool TServicoDevolucaoHelper::IsRemessa(const TDevolucao& pDevolucao) {
    return pDevolucao.Itens.Count() > 0 && IsRemessa(pDevolucao.Itens[0]->DocEmitidoItem);
}

// Without a connection the service opens its own in Inicializa, and only then is it in charge of
// rolling back on it. A connection passed in keeps its transaction under the caller's control.
TServicoDevolucao::TServicoDevolucao(TConexaoLojaneBancoDAO* pDB, TKorvelList<TDevolucao>* pListaDevolucao)
    : FDB(pDB), FListaDada(pListaDevolucao), FCommitInterno(pDB == nullptr) {}

// The DAOs go before the connections they were created on, and the service's own connection is
// disconnected last. A connection passed in by the caller is left open.
TServicoDevolucao::~TServicoDevolucao() {
    FContaCorrenteSaveDAO.reset();
    FRecebimentoSaveDAO.reset();
    FTransacaoSaveDAO.reset();
    FOperacaoSaveDAO.reset();
    FDocEmitidoSaveDAO.reset();
    FDocEmitidoDAO.reset();
    FGuardaDAO.reset();
    FDBGuarda.reset();
    if (FDBProprio)
        FDBProprio->Desconecta();
}

TLojaneUtilDAO* TServicoDevolucao::Util() const {
    return GetLojaneUtilDAO(FDB->Controlador());
}

// Takes the sale from the first item only, so items from further origin notes are not seen through
// it. It works once CarregaNotasOrigem has linked the items, and raises before that or when there
// are none.
TDocEmitido* TServicoDevolucao::VendaOrigem(const TDevolucao& pDevolucao) {
    if (pDevolucao.Itens.Count() == 0 || !pDevolucao.Itens[0]->DocEmitidoItem)
        Falha("Itens da devolução não vinculados à nota de origem.");
    return static_cast<TDocEmitido*>(pDevolucao.Itens[0]->DocEmitidoItem->DocEmitido);
}

// Entry point for every kind of run. The complete kinds go through all steps and differ only in
// whether GeraXML follows; opApenasXML needs just the setup and the XML; any other value returns
// at once and leaves FRetDevolucao untouched.
void TServicoDevolucao::Devolve(TEnumOperacaoServicoLojane pTipo) {
    try {
        switch (pTipo) {
        case TEnumOperacaoServicoLojane::opCompleta:
        case TEnumOperacaoServicoLojane::opCompletaSemXML:
            // Steps 1 to 7.
            Inicializa();
            CarregaNotasOrigem(In_Devolucao);
            DevolveVinculos();
            DefineParceiro();
            ValidaSerieDevolucao();
            ValidaDevolucao();
            CriaNotasDevolucao();
            CriaTransacoes();
            CriaRecebimentos();
            CriaContaCorrente();
            CriaOperacoes();
            // Steps 9 to 13.
            ValidaXML(0);
            // From here on each step depends on the status left by earlier ones: numbers are
            // reserved only after the first validation succeeded, so a note that fails it uses
            // none up.
            if (FRetDevolucao.ValidacaoXMLStatus == Ok)
                ReservaNumeracao();
            // The second validation runs after the reservation succeeded, and its outcome replaces
            // the first one in the test below.
            if (FRetDevolucao.GravacaoGuardaStatus == Ok)
                ValidaXML(1);
            // Both statuses are needed, because the second validation may have failed although the
            // numbers were reserved.
            if (FRetDevolucao.ValidacaoXMLStatus == Ok && FRetDevolucao.GravacaoGuardaStatus == Ok)
                GravaNoLojane();
            // The XML follows only after the records were stored; opCompletaSemXML stops before
            // this.
            if (FRetDevolucao.GravacaoLojaneStatus == Ok && pTipo == TEnumOperacaoServicoLojane::opCompleta)
                GeraXML(FListaDevolucao);
            break;
        case TEnumOperacaoServicoLojane::opApenasXML:
            Inicializa();
            GeraXML(FListaDevolucao);
            break;
        default:
            return;
        }
        // Step 14.
        for (const std::string* s : {&FRetDevolucao.GravacaoGuardaStatus, &FRetDevolucao.GravacaoLojaneStatus,
                                     &FRetDevolucao.ValidacaoXMLStatus, &FRetDevolucao.GravacaoXMLStatus})
            if (*s == Aborte)
                FRetDevolucao.Retorno = std::string(Aborte) + " ERRO";
    } catch (const Exception& e) {
        // The rollback comes first, then the result is replaced by a fresh one. Statuses set
        // before the failure are dropped, so the caller sees only Retorno with the reason.
        DesfazTransacao();
        FRetDevolucao = TRetServicoDevolucao{};
        FRetDevolucao.Retorno = std::string(Aborte) + " Erro ao processar devolução: " + e.what();
        GravaLog(FRetDevolucao.Retorno, true);
    }
}

// Hands ownership of one return note to the caller. The entry stays in the list as null, which is
// why the loop tests for it; asking for the same note again gives null.
std::unique_ptr<TDocEmitido> TServicoDevolucao::LiberaNota(const TDocEmitido* pNota) {
    for (auto& nota : FNotasDevolucao)
        if (nota && nota.get() == pNota)
            return std::move(nota);
    return nullptr;
}

// Both pointers are tested because Inicializa can fail before any connection exists. The guarda
// connection belongs to the service, so it is rolled back whoever owns FDB.
void TServicoDevolucao::DesfazTransacao() {
    if (FCommitInterno && FDB && FDB->InTransaction())
        FDB->Rollback();
    if (FDBGuarda && FDBGuarda->InTransaction())
        FDBGuarda->Rollback();
}

// Checks the request before any connection is opened, then builds the connections and the DAOs on
// top of them. It has to be the first step of a run, as the others use FDB and the DAOs without
// testing them.
void TServicoDevolucao::Inicializa() {
    FRetDevolucao = TRetServicoDevolucao{};
    FRetDevolucao.Retorno = "OK";
    if (IsBlank(In_FilialEmissao))
        Falha("Filial de emissão está vazia. [Inicializa]");
    if (IsBlank(In_ECFEmissao))
        Falha("ECF de emissão está vazio. [Inicializa]");
    if (IsBlank(In_FilialUsuario) || IsBlank(In_CodigoUsuario))
        Falha("Usuário não foi informado. [Inicializa]");
    if (In_MotivoDevolucaoChave == 0 && In_MotivoObrigatorio)
        Falha("Motivo da devolução não foi informado. [Inicializa]");
    // -999 marks an account type that was not given; it is refused only when financial records are
    // to be generated.
    if (In_TipoCCC == -999 && In_GeraFinanceiro)
        Falha("Tipo da C/C não foi informado. [Inicializa]");
    if (!In_Devolucao)
        Falha("Devolução não informada. [Inicializa]");
    for (const auto& item : In_Devolucao->Itens)
        if (item->QtdDevolver <= Currency())
            Falha("Quantidade a devolver deve ser maior que zero.");

    // Opened only when there is none yet, so a second run on the same object goes on using the
    // first connection.
    if (!FDB) {
        FDBProprio =
            TFabricaLojaneDAO::NewConexao(static_cast<TQualBanco>(In_BancodeDados.FTipo), In_BancodeDados.FHost,
                                          In_BancodeDados.FDatabase, In_BancodeDados.FUsuario, In_BancodeDados.FSenha);
        FDB = FDBProprio.get();
    }
    // Rebuilt for each run from the caller's list or, without one, from In_Devolucao alone. The
    // pointers are not owned, so the returns must live as long as the service uses them.
    FListaDevolucao.clear();
    if (FListaDada)
        for (const auto& d : *FListaDada)
            FListaDevolucao.push_back(d.get());
    else
        FListaDevolucao.push_back(In_Devolucao);
    // The guarda has its own PostgreSQL connection and thus its own transaction, separate from the
    // one on FDB.
    FDBGuarda = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, In_GuardaLocal.host, In_GuardaLocal.database,
                                                  In_GuardaLocal.usuario, In_GuardaLocal.senha);
    FGuardaDAO = TFabricaMiddlewareDAO::GetGuardaDAO(FDBGuarda->TransacaoBancoDAO());
    FDocEmitidoDAO = TFabricaLojaneDAO::NewDocEmitido(FDB);
    FDocEmitidoSaveDAO = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(FDB, TEnumModeloDocumento::mdNFe);
    FOperacaoSaveDAO = TFabricaLojaneDAO::GetOperacaoSaveDAO(FDB->TransacaoBancoDAO());
    FTransacaoSaveDAO = TFabricaLojaneDAO::GetTransacaoSaveDAO(FDB->TransacaoBancoDAO());
    FRecebimentoSaveDAO = TFabricaLojaneDAO::GetRecebimentoSaveDAO(FDB);
    FContaCorrenteSaveDAO = TFabricaLojaneDAO::GetContaCorrenteSaveDAO(FDB);
    In_Devolucao->MotivoChave = In_MotivoDevolucaoChave;
    // Read once and kept, since DefineParceiro and ValidaParceiro both compare partners with it.
    FChaveVendaConsumidor = Util()->getChaveParceiroVendaConsumidor();
}

// Links each returned item to the item it was sold with. Any missing note or item raises, so after
// a normal return every DocEmitidoItem is set.
void TServicoDevolucao::CarregaNotasOrigem(TDevolucao* pDevolucao) {
    if (!pDevolucao)
        Falha("Devolução não informada. [CarregaNotasOrigem]");
    // Notes already loaded in this call: three items from one note read it once and share the same
    // object.
    std::vector<TDocEmitido*> carregadas;
    for (const auto& item : pDevolucao->Itens) {
        const std::string chave = item->FilialDocOrigem + item->SequenDocOrigem;
        TDocEmitido* venda = nullptr;
        for (TDocEmitido* d : carregadas)
            if (d->Chave == chave)
                venda = d;
        if (!venda) {
            auto doc = FDocEmitidoDAO->CarregaDocumentoEmitido(item->FilialDocOrigem, item->SequenDocOrigem, false,
                                                               false, true, true);
            if (!doc)
                Falha("Nota de origem \"" + item->FilialDocOrigem + "/" + item->SequenDocOrigem +
                      "\" não localizada. Verifique ou tente pesquisar novamente!");
            venda = doc.get();
            // FNotasOrigem keeps the note alive, because the items hold plain pointers into it.
            // Moving the unique_ptr does not move the note, so venda stays valid.
            FNotasOrigem.push_back(std::move(doc));
            carregadas.push_back(venda);
        }
        TDocEmitidoItem* vendido = nullptr;
        for (const auto& i : *venda->Itens())
            if (i->NumeroItem == item->NumiteDocOrigem)
                vendido = i.get();
        if (!vendido)
            Falha("Item da Nota de origem \"" + item->FilialDocOrigem + "/" + item->SequenDocOrigem + "-" +
                  IntToStr(item->NumiteDocOrigem) + "\" não localizado. Verifique ou tente pesquisar novamente!");
        item->DocEmitidoItem = vendido;
        // Detects a change since the request was made: if the item was requested at SigNat 3 and
        // the note now has 4, the return is refused. The test applies only in the caSigNat mode.
        if (In_ControleAlteracao == TEnumControleAlteracaoDev::caSigNat && venda->SigNat != item->SigNatDocOrigem)
            Falha("Requisição de devolução já solicitada ou nota de origem foi alterada por outro usuário. Verifique "
                  "ou tente pesquisar novamente!");
    }
}

// Adds the returns of notes whose items refer back to the items of the origin note. The origin is
// taken from In_Devolucao, so its items must have been linked before.
void TServicoDevolucao::DevolveVinculos() {
    if (!In_DevolverVinculos)
        return;
    const TDocEmitido& venda = *VendaOrigem(*In_Devolucao);
    auto q = TFuncoesUniDAC::CriaQuery(FDB->Conn());
    {
        TSqlAdd sql(q.get(), false);
        // DISTINCT because the joins give one row per linked item: a note with three such items
        // would otherwise be loaded and returned three times.
        sql.Add("SELECT DISTINCT VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.CNT_RO,");
        sql.Add("VEN.CHAVEA, TO_CHAR(VEN.DATHOR,'DD/MM/YYYY') AS DATHOR");
        sql.Add("FROM KV_VEN VEN");
        sql.Add("INNER JOIN KV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN");
        // IVE is the item of the linked note and IVEFAT the origin item it names through FILORI,
        // NUMORI and ITEORI.
        sql.Add("INNER JOIN KV_IVE IVEFAT ON IVEFAT.CODFIL = IVE.FILORI AND IVEFAT.SEQUEN = IVE.NUMORI AND "
                "IVEFAT.NUMITE = IVE.ITEORI");
        sql.Add("INNER JOIN KV_VEN VENFAT ON VENFAT.CODFIL = IVEFAT.CODFIL AND VENFAT.SEQUEN = IVEFAT.SEQUEN");
        sql.Add("WHERE VENFAT.CODFIL = :CODFIL");
        sql.Add("AND VENFAT.SEQUEN = :SEQUEN");
        sql.Add("AND IVE.SITMOV = 'N'");
        sql.Add("AND IVE.LANEST = 'C'");
        // Leaves out origin items whose QTDPEN still equals QTDMOV: 10 of 10 does not qualify, 4
        // of 10 does.
        sql.Add("AND IVEFAT.QTDPEN < IVEFAT.QTDMOV");
        sql.SetParam("CODFIL", venda.Filial.Texto());
        sql.SetParam("SEQUEN", venda.Sequen.Texto());
    }
    q->Open();
    for (; !q->Eof(); q->Next()) {
        const std::string filial = q->FieldByName("CODFIL").AsString(), ecf = q->FieldByName("NUMECF").AsString();
        // The note is looked up by branch, ECF, series and number. The series is padded on the
        // right to two characters, so "1" is passed as "1" and a blank.
        auto loader =
            TFabricaLojaneDAO::GetDevolucaoLoadDAO(FDB->TransacaoBancoDAO(), filial, ecf, "", "", filial, ecf,
                                                   PreencheDireita(q->FieldByName("CODSER").AsString(), U' ', 2),
                                                   q->FieldByName("NUMNOT").AsString(), false, true);
        auto devolucoes = loader->LiberaLista();
        // Each return is taken out of the loader's list, linked to its own origin notes and then
        // handed to FDevolucoesVinculadas. FListaDevolucao gets the plain pointer, which the later
        // steps need to treat it like the requested return.
        while (devolucoes->Count() > 0) {
            auto devolucao = devolucoes->Extract(0);
            CarregaNotasOrigem(devolucao.get());
            FListaDevolucao.push_back(devolucao.get());
            FDevolucoesVinculadas.Add(std::move(devolucao));
        }
    }
}

// Replaces the general consumer partner of a sale by the person returning the goods, as given by
// the checkout. Without a transaction nothing is changed, and ValidaParceiro later refuses a
// consumer sale that still has no partner.
void TServicoDevolucao::DefineParceiro() {
    if (!In_Transacao)
        return;
    for (TDevolucao* devolucao : FListaDevolucao) {
        const TDocEmitido& venda = *VendaOrigem(*devolucao);
        // A sale with a named partner, or with none at all, keeps what it has.
        if (!venda.Participante || ChaveParceiro(*venda.Participante) != FChaveVendaConsumidor)
            continue;
        const TParceiro* participante = In_Transacao->Participante;
        const std::string chave = participante ? ChaveParceiro(*participante) : std::string();
        const TParceiro* trn = devolucao->ParceiroTrn;
        // A real key leads to the registered partner. A blank key or that of the consumer sale
        // leads to the data in ParceiroTrn, and if that is missing too, Parceiro stays as it was.
        if (!IsBlank(chave) && chave != FChaveVendaConsumidor) {
            // Step 1: the registered partner with the addresses that match the checkout's.
            devolucao->Parceiro = Util()->ParceiroDAO()->carregaParceiro(participante->FilCli, participante->CodCli);
            if (!devolucao->Parceiro)
                Falha("Parceiro informado não localizado.\r\nFilCli: " + participante->FilCli +
                      " CodCli: " + participante->CodCli);
            TParceiro& parceiro = *devolucao->Parceiro;
            TEndereco* endereco = trn && trn->EnderecoList().Count() > 0 ? trn->EnderecoList()[0] : nullptr;
            TEnderecoDAO& enderecos = *Util()->EnderecoDAO();
            // Loads the addresses that match the codes endereco holds at the time of the call, so
            // each search has to run before it. Whether there were any is noted before the loop,
            // as the loop empties the list.
            const auto carrega = [&] {
                auto lista = enderecos.carregaEnderecos(participante->FilCli, participante->CodCli, endereco->CodFil,
                                                        endereco->NumEnd);
                const bool achou = lista && lista->Count() > 0;
                while (lista && lista->Count() > 0)
                    parceiro.EnderecoList().Add(lista->Extract(0));
                return achou;
            };
            bool achou = false;
            if (endereco) {
                // The address is searched in three ways, each tried only if the one before brought
                // nothing: by code, by checkout code, by document. A key starting with "**" skips
                // the first; Copy counts from 1, so the first two characters are compared.
                if (!endereco->Chave.empty() && Copy(endereco->Chave, 1, 2) != "**")
                    achou = enderecos.BuscaEndereco(*endereco, parceiro, TEnumTipoBuscaParceiro::tbCodigo) && carrega();
                if (!achou)
                    achou = enderecos.BuscaEndereco(*endereco, parceiro, TEnumTipoBuscaParceiro::tbCodigoCheckout) &&
                            carrega();
                if (!achou) {
                    // For the search by document an address without one borrows the partner's, and
                    // the branch code is blanked. Both change the checkout's own address object.
                    if (endereco->Documento.empty())
                        endereco->Documento = parceiro.Documento;
                    endereco->CodFil.clear();
                    achou =
                        enderecos.BuscaEndereco(*endereco, parceiro, TEnumTipoBuscaParceiro::tbDocumento) && carrega();
                }
            }
            // Also reached when the checkout sent no address at all, so a registered partner needs
            // one to get through.
            if (!achou)
                Falha("Nenhum endereço encontrado. Realize o cadastro e tente novamente. Parceiro: " +
                      parceiro.Documento + " - " + parceiro.RazaoSocial + " " + venda.Participante->UltNom);
        } else if (trn) {
            // Step 2: a partner without key as the checkout sent it.
            auto parceiro = std::make_unique<TParceiro>();
            // Only document, name and e-mail are taken over; branch and code are not set on the
            // new partner.
            parceiro->Documento = trn->Documento;
            parceiro->RazaoSocial = trn->RazaoSocial;
            parceiro->eMail = trn->eMail;
            if (trn->EnderecoList().Count() > 0) {
                const TEndereco& origem = *trn->EnderecoList()[0];
                auto copia = std::make_unique<TEndereco>(origem.Chave);
                copia->SetDDD(origem.DDD());
                copia->SetTelefone(origem.Telefone());
                copia->Documento = origem.Documento;
                // The alternative key is copied field by field into a new object, because the
                // original still belongs to the checkout's address.
                if (const TParceiroChaveCheckout* alternativa = origem.ChaveAlternativaParceiro()) {
                    auto chaveCheckout = std::make_unique<TParceiroChaveCheckout>();
                    chaveCheckout->Filial = alternativa->Filial;
                    chaveCheckout->NumeroECF = alternativa->NumeroECF;
                    chaveCheckout->Chave = alternativa->Chave;
                    copia->SetChaveAlternativaParceiro(std::move(chaveCheckout));
                }
                copia->ChaveAlternativaEndereco = origem.ChaveAlternativaEndereco;
                parceiro->EnderecoList().Add(std::move(copia));
            }
            devolucao->Parceiro = std::move(parceiro);
        }
    }
}

// Looks at every return before the heavier checks start, using the branch of its origin note and
// not the issuing branch.
void TServicoDevolucao::ValidaSerieDevolucao() {
    for (TDevolucao* devolucao : FListaDevolucao)
        if (Util()->GetSerieDevolucao(VendaOrigem(*devolucao)->Filial).empty())
            Falha("Série padrão para devolução não definida em KVConfig >> Outros >> Filiais >> Séries Padrão >> "
                  "\"Para Devolução\" [CriaNotasDevolucao]");
}

// Problems with nature, partner and reason stop at the first one found. Those of the items are
// gathered over all returns and raised together, so the user can correct them in one go.
void TServicoDevolucao::ValidaDevolucao() {
    std::string problemas;
    for (TDevolucao* devolucao : FListaDevolucao) {
        const TDocEmitido& venda = *VendaOrigem(*devolucao);
        ValidaNaturezas(venda, *devolucao);
        // Step 6.
        FMotivoDevolucao = Util()->DadosMotivoDevolucao(In_Devolucao->MotivoChave);
        // The reason comes from In_Devolucao and holds for linked returns as well. Like FNatureza
        // it is a member set in each round, so after the loop it is the one found for the last
        // return.
        if (!FMotivoDevolucao)
            Falha("Motivo da devolução não informado [CriaNotasDevolucao]");
        ValidaItens(venda, *devolucao, problemas);
    }
    // The text holds a backslash followed by n, not a real line break; whatever shows it has to
    // convert that.
    if (!problemas.empty())
        Falha("\\n\\n" + problemas);
}

// Steps 1 to 5.
void TServicoDevolucao::ValidaNaturezas(const TDocEmitido& pVenda, const TDevolucao& pDevolucao) {
    const TNatureza* natureza = pVenda.NaturezaFiscal.get();
    if (!natureza)
        Falha("Natureza fiscal da nota de origem não encontrada. [CriaNotasDevolucao]");
    // Both reverse natures have to be filled in, even for an estorno, which then uses neither of
    // them.
    if (natureza->NatRed.empty() || natureza->NatRef.empty())
        Falha("Natureza reversa não definida para o CFOP: " + natureza->NatDen + " / " + natureza->NatFor + ". " +
              "\\n" + "Informe em KVConfig > Venda > Natureza > Selecione a Natureza > " +
              "Natureza Reversa. [CriaNotasDevolucao]");
    ValidaParceiro(pVenda, pDevolucao);
    const bool estorno = pDevolucao.TipoOperacao == TEnumDevolucaoTipoOperacao::dtoEstorno;
    // An estorno uses the nature in NatEsd, a normal return the one in NatRed.
    FNatureza = Util()->DadosNatureza(estorno ? natureza->NatEsd : natureza->NatRed);
    if (!FNatureza)
        Falha(estorno ? "Natureza de estorno não encontrada. \\nInforme em KVConfig >>> Venda >>> Natureza >>> "
                        "Selecione a Natureza >>> Natureza para Estorno. [CriaNotasDevolucao]"
                      : "Natureza reversa não encontrada. \\nInforme em KVConfig >>> Venda >>> Natureza >>> Selecione "
                        "a Natureza >>> Natureza Reversa. [CriaNotasDevolucao]");
    // The reverse nature must agree with the original on taxes, stock movement and financial
    // records. If the sale moved stock and the reverse nature does not, the return is refused. An
    // estorno is exempt.
    if (!estorno && (FNatureza->Tribut != natureza->Tribut || FNatureza->MovEst != natureza->MovEst ||
                     FNatureza->Financ != natureza->Financ))
        Falha("A natureza reversa " + natureza->NatRed + " deve ter as mesmas configurações da natureza original." +
              "\\n" + "Altere em KVConfig >>> Venda >>> Natureza >>> Selecione a Natureza. " +
              "Opções: Calcula Tributos, Movimenta Estoque e Gera Dados Financeiros. [CriaNotasDevolucao]");
}

// Step 3.
void TServicoDevolucao::ValidaParceiro(const TDocEmitido& pVenda, const TDevolucao& pDevolucao) const {
    // A partner set on the return settles the matter: it may not be the consumer sale, and the
    // sale's own partner and addresses are not examined. A blank key passes, as with a partner
    // built by DefineParceiro from checkout data.
    if (pDevolucao.Parceiro) {
        const std::string chave = Trim(ChaveParceiro(*pDevolucao.Parceiro));
        if (!chave.empty() && chave == FChaveVendaConsumidor)
            Falha("Parceiro informado não pode ser \"Venda ao Consumidor\".");
        return;
    }
    if (pVenda.Participante && ChaveParceiro(*pVenda.Participante) == FChaveVendaConsumidor)
        Falha("Parceiro da venda não definido. Informe em: KVBackoffice >>> Vendas/Títulos >>> Manutenção e tente "
              "novamente.");
    const struct {
        const TEndereco* Endereco;
        const char* Nome;
    } enderecos[] = {{pVenda.EnderecoDeEntrega, "Entrega"},
                     {pVenda.EnderecoDeCobranca, "Cobrança"},
                     {pVenda.EnderecoDeFaturamento, "Faturamento"}};
    // An address that is absent passes; one that exists but has a blank key is refused, with its
    // kind named in the message.
    for (const auto& e : enderecos)
        if (e.Endereco && IsBlank(e.Endereco->Chave))
            Falha(std::string("Endereço de ") + e.Nome +
                  " não informado. \\nInforme em KVBackoffice > Vendas/Titulos > Manutenção > Selecione a nota > "
                  "Endereços > " +
                  e.Nome + ". [CriaNotasDevolucao]");
}

// Step 7: the authorisation key at once, the other problems gathered.
void TServicoDevolucao::ValidaItens(const TDocEmitido& pVenda, const TDevolucao& pDevolucao,
                                    std::string& pProblemas) const {
    for (const auto& item : pDevolucao.Itens) {
        const TDocEmitidoItem& vendido = *item->DocEmitidoItem;
        // The item's own note, which may differ from pVenda when the return covers several sales.
        const auto& doc = *static_cast<const TDocEmitido*>(vendido.DocEmitido);
        const bool eletronica =
            pVenda.Modelo == TEnumModeloDocumento::mdNFCe || pVenda.Modelo == TEnumModeloDocumento::mdNFe;
        // The key is demanded when the sale is an NFC-e or NF-e, unless the item's note is a CF-e
        // SAT.
        if (doc.ChaveAutorizacao.empty() && eletronica && doc.Modelo != TEnumModeloDocumento::mdCFeSAT)
            Falha("Não foi encontrada a chave de autorização da nota: Filial: " + doc.Filial.Texto() + " / " +
                  "ECF: " + doc.NumeroECF.Texto() + " / " + "Série: " + doc.SerieInterna.Texto() + " / " +
                  "Número: " + IntToStr(doc.Documento) + ". " + "Verifique se está autorizada e/ou " +
                  "preencha a chave através do KVBackOffice em: Principal >>> Vendas >>> Manutenção.");
        if (vendido.Quantidade == Currency())
            pProblemas += "- Item " + IntToStr(vendido.NumeroItem) +
                          " da venda de origem está com a quantidade zerada." + "\\n\\n";
        // An item without an IPI tax code needs no enquadramento code, so the remaining checks are
        // skipped for it.
        if (IsBlank(vendido.CST_IPI))
            continue;
        const std::string nome = vendido.Produto ? vendido.Produto->NomPro : std::string();
        const std::string faixa = TDocEmitidoItemHelper::GetFaixaCodEnqIPI(vendido.CST_IPI);
        const std::string preencha =
            " Preencha essa informação no KVBackOffice em: Principal >>> Produtos >>> Cadastro >>> Impostos >>> "
            "Federais";
        // A missing code and one that does not fit the tax code get different messages; both name
        // the valid range so that the product record can be corrected.
        if (IsBlank(vendido.CodEnqIPI))
            pProblemas += "- Produto " + vendido.ReferenciaVenda + " - " + nome +
                          " sem código de enquadramento do IPI definido " + "(CST: " + vendido.CST_IPI +
                          " - Faixa válida: " + faixa + ")\\n" + preencha + "\\n\\n";
        else if (!TDocEmitidoItemHelper::ValidaCodEnqIPI(vendido.CST_IPI, vendido.CodEnqIPI))
            pProblemas += "- Produto " + vendido.ReferenciaVenda + " - " + nome +
                          " não possui um código de enquadramento do IPI válido " + "(CST: " + vendido.CST_IPI +
                          " - CENQ: " + vendido.CodEnqIPI + " - Faixa válida: " + faixa + ")\\n" + preencha + "\\n\\n";
    }
}
