/*
 * Loads, writes and redeems the bonus credits of KV_BON. A redemption reads the partner's open
 * credits under a row lock, builds a list of closings plus at most one remainder, and hands that
 * list to PersisteBonus, which updates or inserts by each bonus's Update flag. The private
 * statements signal failure by exception; PersisteBonus and ResgataBonus turn it into a tfErro
 * result, while CarregaBonusVenda logs and raises again. No method commits or rolls back, so rows
 * written before a failure stay pending in the caller's transaction.
 */
#include "fiscal/dataaccess/KVUBonusDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "fiscal/dataaccess/KVUUsuarioDAO.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUBonus.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUTransacao.h"

#include <vector>

namespace {

// A field holding only blanks counts as missing.
bool Preenchido(const std::string& s) {
    return !Trim(s).empty();
}

// All three parts must be present, and a code of 0 counts as absent. InsereBonus uses this both to
// accept a partner without a code and to decide whether the search by checkout key may run.
bool ChaveCheckoutCompleta(const TParceiro& p) {
    const TParceiroChaveCheckout* ck = p.ChaveCheckout();
    return ck != nullptr && !ck->Filial.empty() && !ck->NumeroECF.empty() && ck->Chave != 0;
}

} // namespace

// The bonuses keep a plain pointer to pDocEmitido, so the document must outlive the returned list.
std::unique_ptr<TListaObjetos<TBonus>> TBonusDAO::CarregaBonusVenda(TDocEmitido* pDocEmitido) {
    try {
        if (pDocEmitido == nullptr)
            throw TKorvelException("Documento da venda não informado.");
        // Read for every sale loaded: prepared once per session.
        auto q = AbreConsultaLojane(
            FDB,
            [&](TSqlAdd& sql) {
                sql.Add(
                    "SELECT CODFIL, SEQUEN, FILUSU, CODUSU, FILCLI, CODCLI, DATOPE, DATINC, DATRES, VLRLAN, FILVEN,");
                sql.Add("       SEQVEN, TIPBON, HISTOR, FILCCC, SEQCCC, DUMMY");
                // Only amounts above zero are credits here; rows with zero or negative VLRLAN are
                // left out.
                sql.Add("  FROM KV_BON WHERE FILVEN = :FILVEN AND SEQVEN = :SEQVEN AND VLRLAN > 0");
                sql.Add(" ORDER BY CODFIL, SEQUEN");
                sql.SetParam("FILVEN", pDocEmitido->Filial.Texto());
                sql.SetParam("SEQVEN", pDocEmitido->Sequen.Texto());
            },
            true);
        // A sale without credits gives a null pointer, not an empty list, so callers must test the
        // result before walking it.
        if (q->IsEmpty())
            return nullptr;
        // Holds the user and partner keys of each row until the query is closed and the lookups
        // can run.
        struct TChaves {
            std::string FilUsu, CodUsu, FilCli, CodCli;
        };
        auto lista = std::make_unique<TListaObjetos<TBonus>>();
        std::vector<TChaves> chaves;
        for (; !q->Eof(); q->Next()) {
            auto b = std::make_unique<TBonus>();
            const auto c = [&](const char* pColuna) { return q->FieldByName(pColuna).AsString(); };
            b->Filial = c("CODFIL");
            b->Sequenciador = c("SEQUEN");
            b->DataOperacao = q->FieldByName("DATOPE").AsDateTime();
            b->DataInclusao = q->FieldByName("DATINC").AsDateTime();
            b->DataResgate = q->FieldByName("DATRES").AsDateTime();
            b->Valor = q->FieldByName("VLRLAN").AsCurrency();
            b->Tipo = TEnum::TipoBonusFromStr(c("TIPBON"));
            b->Historico = c("HISTOR");
            b->Dummy = c("DUMMY");
            b->SetDocEmitido(pDocEmitido);
            // The voucher that received a redemption: only its key is stored, so the bonus keeps its own copy.
            if (const std::string filccc = c("FILCCC"), seqccc = c("SEQCCC"); !filccc.empty() || !seqccc.empty()) {
                auto voucher = std::make_unique<TContaCorrente>(TContaCorrenteHelper::MontaChave(filccc, seqccc));
                voucher->Filial = filccc;
                voucher->Sequen = seqccc;
                b->AdotaContaCorrente(std::move(voucher));
            }
            // Pushed in the same pass as its bonus, so chaves[i] belongs to (*lista)[i]; skipping
            // a row for one of them would attach users and partners to the wrong bonuses.
            chaves.push_back({c("FILUSU"), c("CODUSU"), c("FILCLI"), c("CODCLI")});
            lista->push_back(std::move(b));
        }
        // The result is freed before the user and partner lookups, which need only the keys
        // already copied.
        q.reset();
        TLojaneUtilDAO* util = GetLojaneUtilDAO(Controlador);
        for (size_t i = 0; i < lista->size(); ++i) {
            (*lista)[i]->Usuario = util->UsuarioDAO()->ConsultaUsuario(chaves[i].FilUsu, chaves[i].CodUsu);
            (*lista)[i]->Parceiro = util->ParceiroDAO()->carregaParceiro(chaves[i].FilCli, chaves[i].CodCli);
        }
        return lista;
    } catch (const std::exception& e) {
        const std::string mensagem = "Erro ao carregar bônus da venda: " + std::string(e.what());
        GravaLog(mensagem, true);
        throw TKorvelException(mensagem);
    }
}

// Both private methods return tfOk whenever they return at all, so their results are not checked
// and a failure arrives here only as an exception.
TRetorno TBonusDAO::PersisteBonus(TBonus& pBonus) {
    TRetorno r{tfOk, {}};
    try {
        if (pBonus.Update)
            AtualizaBonus(pBonus);
        else
            InsereBonus(pBonus);
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        r.Mensagem = "Erro ao persistir bônus: " + std::string(e.what());
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Rewrites the amount, redemption date, voucher key and DUMMY of the row found by branch and
// sequence. User, partner, sale and type stay as stored, which is why ResgataBonus can pass a
// bonus with none of them filled.
TRetorno TBonusDAO::AtualizaBonus(const TBonus& pBonus) {
    // The cast gives null both for no voucher and for an object of another type; both key columns
    // then receive empty text, replacing any voucher stored before.
    const auto* voucher = dynamic_cast<const TContaCorrente*>(pBonus.ContaCorrente());
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_BON SET VLRLAN = :VLRLAN, DATRES = :DATRES, FILCCC = :FILCCC, SEQCCC = :SEQCCC,");
    sql.Add("       DUMMY = :DUMMY");
    sql.Add(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    sql.SetParam("VLRLAN", pBonus.Valor);
    sql.SetParam("DATRES", pBonus.DataResgate, true);
    sql.SetParam("FILCCC", voucher ? voucher->Filial : std::string());
    sql.SetParam("SEQCCC", voucher ? voucher->Sequen : std::string());
    sql.SetParam("DUMMY", pBonus.Dummy);
    sql.SetParam("CODFIL", pBonus.Filial);
    sql.SetParam("SEQUEN", pBonus.Sequenciador);
    q->ExecSQL();
    return {tfOk, {}};
}

// SEQUEN, DATINC and DUMMY are not in the insert: the bonus's own values for them are not written,
// and Sequenciador is not read back afterwards.
TRetorno TBonusDAO::InsereBonus(TBonus& pBonus) {
    if (pBonus.Usuario == nullptr)
        throw TKorvelException("Usuário não informado.");
    if (!Preenchido(pBonus.Usuario->GetFilial()) || !Preenchido(pBonus.Usuario->GetCodigo()))
        throw TKorvelException("Usuário inválido.");
    if (pBonus.Parceiro == nullptr)
        throw TKorvelException("Parceiro não informado.");
    TParceiro& parceiro = *pBonus.Parceiro;
    // A partner needs either both halves of its code or a complete checkout key. Half a code is
    // not enough by itself.
    const bool temCodigo = Preenchido(parceiro.FilCli) && Preenchido(parceiro.CodCli);
    if (!temCodigo && !ChaveCheckoutCompleta(parceiro))
        throw TKorvelException("Parceiro inválido.");

    // A partner the checkout registered itself ("**" in its branch) is known here only by its checkout key.
    TParceiroDAO* parceiroDAO = GetLojaneUtilDAO(Controlador)->ParceiroDAO();
    // The search by code comes first. A branch such as "**1" leaves achou false without running
    // it, so that only the checkout key can still find the partner.
    bool achou = !parceiro.FilCli.empty() && parceiro.FilCli.find("**") == std::string::npos &&
                 parceiroDAO->BuscaParceiro(parceiro, TEnumTipoBuscaParceiro::tbCodigo);
    if (!achou && ChaveCheckoutCompleta(parceiro))
        achou = parceiroDAO->BuscaParceiro(parceiro, TEnumTipoBuscaParceiro::tbCodigoCheckout);
    if (!achou)
        throw TKorvelException("Parceiro do bônus não encontrado.");

    // A bonus without a sale is stored with empty FILVEN and SEQVEN.
    const auto* venda = dynamic_cast<const TDocEmitido*>(pBonus.DocEmitido());
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO KV_BON (CODFIL, FILUSU, CODUSU, FILCLI, CODCLI, DATOPE, VLRLAN, FILVEN, SEQVEN, TIPBON,");
    sql.Add("                    HISTOR)");
    sql.Add("VALUES (:CODFIL, :FILUSU, :CODUSU, :FILCLI, :CODCLI, :DATOPE, :VLRLAN, :FILVEN, :SEQVEN, :TIPBON,");
    sql.Add("        :HISTOR)");
    sql.SetParam("CODFIL", pBonus.Filial);
    sql.SetParam("FILUSU", pBonus.Usuario->GetFilial());
    sql.SetParam("CODUSU", pBonus.Usuario->GetCodigo());
    // Bound after the search, from the same object the search received, so the codes it leaves
    // there are the ones stored.
    sql.SetParam("FILCLI", parceiro.FilCli);
    sql.SetParam("CODCLI", parceiro.CodCli);
    sql.SetParam("DATOPE", pBonus.DataOperacao, true);
    sql.SetParam("VLRLAN", pBonus.Valor);
    sql.SetParam("FILVEN", venda ? venda->Filial.Texto() : std::string());
    sql.SetParam("SEQVEN", venda ? venda->Sequen.Texto() : std::string());
    sql.SetParam("TIPBON", TEnum::TipoBonusToStr(pBonus.Tipo));
    sql.SetParam("HISTOR", pBonus.Historico);
    q->ExecSQL();
    return {tfOk, {}};
}

// Writes in list order and stops at the first failure; the bonuses before it have already been
// written. A null list is a success with nothing to do.
TRetorno TBonusDAO::PersisteBonus(const TListaObjetos<TBonus>* pListaBonus) {
    if (pListaBonus == nullptr)
        return {tfOk, {}};
    for (const auto& b : *pListaBonus) {
        TRetorno r = PersisteBonus(*b);
        if (r.Tipo == tfErro)
            return r;
    }
    return {tfOk, {}};
}

// Walks the open credits until the amount is covered. To redeem 50 from credits of 30 and 40, the
// first is closed whole, leaving 20; the second is closed with 20, and a new open credit of 20 is
// inserted for the rest.
TRetorno TBonusDAO::ResgataBonus(const TBonus& pBonus, const TTransacao& pTransacao) {
    TRetorno r{tfOk, {}};
    try {
        if (pBonus.Parceiro == nullptr)
            throw TKorvelException("Parceiro não informado.");
        auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
            sql.Add("SELECT BON.CODFIL, BON.SEQUEN, BON.DATOPE, BON.VLRLAN, BON.FILVEN, BON.SEQVEN, BON.TIPBON,");
            sql.Add("       BON.HISTOR");
            // The cross join relies on KV_CFG having a single row: a second would return each
            // credit twice, and an empty table would return none.
            sql.Add("  FROM KV_BON BON CROSS JOIN KV_CFG CFG");
            sql.Add(" WHERE BON.FILCLI = :FILCLI AND BON.CODCLI = :CODCLI");
            // A credit counts while its date plus DIAS_BONUS has not passed: with 30 days, one
            // from 1 March at 10:00 is open until 31 March at 10:00. A null setting means zero
            // days.
            sql.Add("   AND ADD_DAY(BON.DATOPE, NVL(CFG.DIAS_BONUS, 0)) >= Agora()");
            // no DATA_BONUS: no lower bound (01/01/1900)
            sql.Add("   AND (CFG.DATA_BONUS IS NULL OR BON.DATOPE >= CFG.DATA_BONUS)");
            sql.Add("   AND BON.DATRES IS NULL AND BON.VLRLAN > 0");
            // Oldest first, so the credits nearest to expiry are used up before newer ones; branch
            // and sequence settle equal dates.
            sql.Add(" ORDER BY BON.DATOPE, BON.CODFIL, BON.SEQUEN");
            // Two redemptions of the same credits: the second waits and then skips what the first closed.
            sql.Add(FDB->Tipo() == TQualBanco::bdPostGreSQL ? "   FOR UPDATE OF BON" : "   FOR UPDATE OF BON.DATRES");
            sql.SetParam("FILCLI", pBonus.Parceiro->FilCli);
            sql.SetParam("CODCLI", pBonus.Parceiro->CodCli);
        });
        // Read once, so every credit closed by this redemption gets the same DATRES.
        const TDateTime agora = GetLojaneUtilDAO(Controlador)->GetAgora();

        TListaObjetos<TBonus> lista;
        // The sales the split credits keep; the bonuses only point at them.
        std::vector<std::unique_ptr<TDocEmitido>> vendas;
        // The sign is dropped, so -50 and 50 redeem the same. With zero the loop is not entered,
        // the list stays empty and nothing is written.
        Currency aResgatar = pBonus.Valor < Currency() ? -pBonus.Valor : pBonus.Valor;
        for (; aResgatar > Currency() && !q->Eof(); q->Next()) {
            const Currency credito = q->FieldByName("VLRLAN").AsCurrency();
            auto baixa = std::make_unique<TBonus>();
            baixa->Filial = q->FieldByName("CODFIL").AsString();
            baixa->Sequenciador = q->FieldByName("SEQUEN").AsString();
            baixa->Valor = credito;
            baixa->DataResgate = agora;
            // AtualizaBonus takes FILCCC and SEQCCC from this object, which ties the closed credit
            // to the voucher that received it.
            baixa->SetContaCorrente(pTransacao.ContaCorrente);
            baixa->Dummy = "B";
            // Sends the closing to the UPDATE of the row just read, found by the Filial and
            // Sequenciador copied above.
            baixa->Update = true;
            // An exact match belongs here: a credit of 20 against 20 still to redeem is closed
            // whole and leaves no remainder.
            if (credito <= aResgatar) {
                aResgatar -= credito;
            } else {
                // Only a split needs these two, because it inserts a new credit and InsereBonus
                // refuses one without user or partner.
                if (pTransacao.Usuario == nullptr || pTransacao.Participante == nullptr)
                    throw TKorvelException("Usuário ou participante da transação não informado.");
                auto resto = std::make_unique<TBonus>();
                resto->Filial = pTransacao.Filial;
                resto->Usuario = std::make_unique<TUsuario>(pTransacao.Usuario->Chave);
                resto->Parceiro = std::make_unique<TParceiro>();
                resto->Parceiro->FilCli = pTransacao.Participante->FilCli;
                resto->Parceiro->CodCli = pTransacao.Participante->CodCli;
                // The remainder keeps the original date, so splitting a credit does not restart
                // its validity period.
                resto->DataOperacao = q->FieldByName("DATOPE").AsDateTime();
                resto->Valor = credito - aResgatar;
                resto->Historico = q->FieldByName("HISTOR").AsString();
                resto->Tipo = TEnum::TipoBonusFromStr(q->FieldByName("TIPBON").AsString());
                auto venda = std::make_unique<TDocEmitido>();
                venda->Filial = q->FieldByName("FILVEN").AsString();
                venda->Sequen = q->FieldByName("SEQVEN").AsString();
                resto->SetDocEmitido(venda.get());
                // Moving the pointer leaves the document itself in place, so the address given to
                // resto holds even when the vector grows.
                vendas.push_back(std::move(venda));
                // Goes in ahead of the closing: if this insert fails, PersisteBonus stops before
                // the original credit is reduced and closed.
                lista.push_back(std::move(resto));
                // The original row shrinks to the part used, so closing and remainder still add up
                // to the old amount: 40 becomes 20 and 20.
                baixa->Valor = aResgatar;
                aResgatar = Currency();
            }
            lista.push_back(std::move(baixa));
        }
        q.reset();
        if (!lista.empty()) {
            // PersisteBonus reports failure in its result, so it is raised here to reach the catch
            // below and come back as a redemption error.
            const TRetorno gravacao = PersisteBonus(&lista);
            if (gravacao.Tipo == tfErro)
                throw TKorvelException(gravacao.Mensagem);
        }
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        r.Mensagem = "Erro ao resgatar bônus: " + std::string(e.what());
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Each bonus runs its own query. Credits closed by an earlier one already have DATRES filled and
// are not taken again. The first failure ends the run.
TRetorno TBonusDAO::ResgataBonus(const TListaObjetos<TBonus>* pListaBonus, const TTransacao& pTransacao) {
    if (pListaBonus == nullptr)
        return {tfOk, {}};
    for (const auto& b : *pListaBonus) {
        TRetorno r = ResgataBonus(*b, pTransacao);
        if (r.Tipo == tfErro)
            return r;
    }
    return {tfOk, {}};
}
