/*
 * Reads and writes delivery manifests in KV_ROM. Both public lookups go through ConsultaRomaneio,
 * which picks its filter by whether an external code was given and fills a new TRomaneio that the
 * caller owns. A manifest with a driver also needs the partner DAO, which has to be set beforehand
 * through SetParceiroDAO. PersisteRegistro chooses between insert and update by the manifest's
 * sequence alone.
 */
#include "fiscal/documents/KVURomaneioDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"

namespace {

// The driver's key, NULL without a driver.
void Motorista(TSqlAdd& sql, const TRomaneio& r) {
    sql.SetParam("FILMOT", r.Motorista() ? r.Motorista()->FilCli : std::string());
    sql.SetParam("CODMOT", r.Motorista() ? r.Motorista()->CodCli : std::string());
}

} // namespace

TRomaneioDAO::TRomaneioDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

TRomaneioDAO::~TRomaneioDAO() = default;

TParceiroDAO* TRomaneioDAO::ParceiroDAO() const {
    // ConsultaRomaneio calls this only for a manifest that has a driver, so without a partner DAO
    // the other manifests can still be read.
    if (!FParceiroDAO)
        throw TKorvelException("Propriedade ParceiroDAO não configurada para o objeto da classe TRomaneioDAO.");
    return FParceiroDAO.get();
}

void TRomaneioDAO::SetParceiroDAO(std::unique_ptr<TParceiroDAO> Value) {
    FParceiroDAO = std::move(Value);
}

std::unique_ptr<TRomaneio> TRomaneioDAO::Consulta(const std::string& pCodfil, const std::string& pSequen) {
    return ConsultaRomaneio(pCodfil, pSequen, {});
}

std::unique_ptr<TRomaneio> TRomaneioDAO::ConsultaPeloCodigoExterno(const std::string& pCodigoExterno) {
    // An empty code does not search CODEXT: ConsultaRomaneio then takes its key branch, here with
    // an empty branch and sequence.
    return ConsultaRomaneio({}, {}, pCodigoExterno);
}

std::unique_ptr<TRomaneio> TRomaneioDAO::ConsultaRomaneio(const std::string& pCodfil, const std::string& pSequen,
                                                          const std::string& pCodigoExterno) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODFIL, SEQUEN, CODEXT, FILMOT, CODMOT, PLACAS, FLGEST FROM KV_ROM");
        // The constant condition lets either filter below start with AND.
        sql.Add(" WHERE 1 = 1");
        if (pCodigoExterno.empty())
            sql.Add("   AND CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
        else
            sql.Add("   AND CODEXT = :OLD_CODEXT");
        sql.MoveToQuery();
        // This test must mirror the one that built the text, since each filter has its own
        // parameters.
        if (pCodigoExterno.empty()) {
            sql.SetParam("OLD_CODFIL", pCodfil);
            sql.SetParam("OLD_SEQUEN", pSequen);
        } else {
            sql.SetParam("OLD_CODEXT", pCodigoExterno);
        }
    });
    if (q->IsEmpty())
        return nullptr;
    const auto t = [&](const char* c) { return q->FieldByName(c).AsString(); };
    auto r = std::make_unique<TRomaneio>();
    r->SetFilial(t("CODFIL"));
    r->SetSequen(t("SEQUEN"));
    r->CodigoExterno = t("CODEXT");
    r->Placa = t("PLACAS");
    r->SituacaoRomaneio = TEnum::SituacaoRomaneioFromStr(t("FLGEST"));
    // A FILMOT of blanks counts as no driver. Motorista() then stays null, and a later update
    // writes the driver's key back as NULL.
    if (!Trim(t("FILMOT")).empty())
        r->SetMotorista(ParceiroDAO()->carregaParceiro(t("FILMOT"), t("CODMOT")));
    return r;
}

bool TRomaneioDAO::ConsultaExisteSeparacoesVinculadas(const std::string& pFilialRomaneio,
                                                      const std::string& pSequenRomaneio) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // Rows of the manifest in another status than 'P' are not counted, so false does not mean
        // that the manifest has no rows.
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_IVO WHERE FILROM = :FILROM AND SEQROM = :SEQROM AND FLGEST = 'P'");
        sql.MoveToQuery();
        sql.SetParam("FILROM", pFilialRomaneio);
        sql.SetParam("SEQROM", pSequenRomaneio);
    });
    return q->FieldByName("QTD").AsInteger() > 0;
}

void TRomaneioDAO::PersisteRegistro(TRomaneio& pRomaneio) {
    // This relies on TRomaneio::SetSequen keeping a blank value empty; padded to ten blanks, a new
    // manifest would be taken for a stored one and updated.
    if (!pRomaneio.Sequen().empty())
        AtualizaRomaneio(pRomaneio);
    else
        InsereRomaneio(pRomaneio);
}

void TRomaneioDAO::InsereRomaneio(TRomaneio& r) {
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    // SEQUEN is left out because the database supplies it. The object's Sequen stays empty
    // afterwards, so persisting the same object again inserts another row; read the manifest back
    // before changing it further.
    sql.Add("INSERT INTO KV_ROM (CODFIL, CODEXT, FILMOT, CODMOT, TIPMOT, PLACAS, FLGEST)");
    sql.Add("VALUES (:CODFIL, :CODEXT, :FILMOT, :CODMOT, 'O', :PLACAS, :FLGEST)");
    sql.MoveToQuery();
    sql.SetParam("CODFIL", r.Filial());
    sql.SetParam("CODEXT", r.CodigoExterno);
    Motorista(sql, r);
    sql.SetParam("PLACAS", r.Placa);
    sql.SetParam("FLGEST", TEnum::SituacaoRomaneioToStr(r.SituacaoRomaneio));
    q->ExecSQL();
}

void TRomaneioDAO::AtualizaRomaneio(TRomaneio& r) {
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    // Only driver, plate and status are written; a changed CodigoExterno is not stored by an
    // update. The count of rows changed is not looked at, so a key that matches nothing passes
    // silently.
    sql.Add("UPDATE KV_ROM SET FILMOT = :FILMOT, CODMOT = :CODMOT, PLACAS = :PLACAS, FLGEST = :FLGEST");
    sql.Add(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    sql.MoveToQuery();
    Motorista(sql, r);
    sql.SetParam("PLACAS", r.Placa);
    sql.SetParam("FLGEST", TEnum::SituacaoRomaneioToStr(r.SituacaoRomaneio));
    sql.SetParam("OLD_CODFIL", r.Filial());
    sql.SetParam("OLD_SEQUEN", r.Sequen());
    q->ExecSQL();
}
