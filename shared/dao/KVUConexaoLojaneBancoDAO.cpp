/*
 * Opens the back-office connection and answers questions about the database behind it. Conecta
 * hangs a hook on the connection so that the access row is written as part of opening it, and only
 * then lets the base class connect. The version check compares the number in KV_IDF with the one
 * this build needs. Settings and logged user are read on first demand and kept in this object,
 * which owns them, so the returned pointers last only until the matching setter or the destructor
 * runs.
 */
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"

#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/system/KVUSobreLojane.h"

TConexaoLojaneBancoDAO::TConexaoLojaneBancoDAO(TQualBanco pTipo, const std::string& pServidor,
                                               const std::string& pDatabase, const std::string& pUsuario,
                                               const std::string& pSenha)
    : TConexaoBancoDAO(pTipo, pServidor, pDatabase, pUsuario, pSenha) {
    // Called from this body because virtual calls made under it then reach the overrides of this
    // class; from the base constructor they would stop at the base versions.
    Inicia();
}

TConexaoLojaneBancoDAO::~TConexaoLojaneBancoDAO() = default;

void TConexaoLojaneBancoDAO::Conecta() {
    // The access row is written by the act of opening, before the version check.
    Conn()->SetAfterConnect([](TDbConnection& conn) {
        const TSobreLojane& sobre = TSobreLojane::GetSobreLojane();
        // Version "4.2" with release 7 becomes "4.2-R7".
        const std::string versao = sobre.SistemaVersao() + "-R" + std::to_string(sobre.SistemaRelease());
        const std::string executavel = NomeExecutavel();
        // Cuts the name at its first dot: "Lojane.exe" gives "Lojane". Without a dot, find returns
        // npos and substr keeps the whole name.
        RegistraAcessoConexao(versao, executavel.substr(0, executavel.find('.')), conn);
    });
    // Must come after SetAfterConnect, since the hook has to be in place when the connection
    // opens.
    TConexaoBancoDAO::Conecta();
}

void TConexaoLojaneBancoDAO::ValidaVersaoBancoDados() {
    // Zero stands for "not read yet", so a version already loaded is compared without another
    // query.
    if (FVersaoBancoDados == 0)
        CarregaVersaoBancoDados();
    const int requerida = TSobreLojane::GetSobreLojane().BancoVersao();
    // Only an older database is refused: with 120 required, 119 raises while 120 and 121 pass.
    if (FVersaoBancoDados < requerida)
        throw Exception("Versão atual da base do Korvel Lojane: " + std::to_string(FVersaoBancoDados) +
                        "\r\nVersão requerida da base do Korvel Lojane: " + std::to_string(requerida));
}

void TConexaoLojaneBancoDAO::CarregaVersaoBancoDados() {
    // Cleared first, so that a query that raises leaves "not read" behind and not the number of an
    // earlier load.
    FVersaoBancoDados = 0;
    auto q = NewQuery();
    q->SQL().Add("SELECT VERBAS");
    q->SQL().Add("  FROM KV_IDF");
    q->Open();
    FVersaoBancoDados = q->FieldByName("VERBAS").AsInteger();
}

// Asks the database on each call and keeps nothing, so a flag changed during the session is seen.
// Only an exact "T" means maintenance.
bool TConexaoLojaneBancoDAO::BaseDadosEmManutencao() {
    auto q = NewQuery();
    q->SQL().Add("SELECT MANUT  ");
    q->SQL().Add("  FROM KV_IDF ");
    q->Open();
    return q->FieldByName("MANUT").AsString() == "T";
}

TConfiguracoes* TConexaoLojaneBancoDAO::Configuracoes() {
    // A null handed to SetConfiguracoes empties the cache, and the next call here loads from the
    // table again.
    if (FConfiguracoes)
        return FConfiguracoes.get();
    auto cfg = std::make_unique<TConfiguracoes>();
    auto q = NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT CFG.NATVEN, CFG.FILCTA_TRN, CFG.SEQCTA_TRN, CFG.TIPCTA_TRN, ");
    sql.Add("       CAST(CFG.VC_FILCLI||CFG.VC_CODCLI AS VARCHAR(9)) AS CHAVEPARCEIRO, ");
    sql.Add("       CFG.TRANSPICM, CFG.RECPAR_DEVOLUCAO, CFG.CKPACONSFI, ");
    sql.Add("       CFG.CLIREVSEMIE, CFG.PERIPIATA, CFG.PERIPITRA, CFG.PERPARICM, ");
    sql.Add("       CFG.DEST_ST_INFFISCO ");
    sql.Add("  FROM KV_CFG CFG ");
    q->Open();
    // With KV_CFG empty the object keeps the defaults of its class and is still cached, so the
    // table is not asked again.
    if (!q->IsEmpty()) {
        auto flag = [&](const char* coluna) { return q->FieldByName(coluna).AsString() == "T"; };
        cfg->CodigoNatureza = q->FieldByName("NATVEN").AsInteger();
        cfg->contaTrn->Filial = q->FieldByName("FILCTA_TRN").AsString();
        cfg->contaTrn->Sequencia = q->FieldByName("SEQCTA_TRN").AsString();
        cfg->contaTrn->Tipo = TEnum::TipoContaFromStr(q->FieldByName("TIPCTA_TRN").AsString());
        cfg->ChaveParceiroVendaConsumidor = q->FieldByName("CHAVEPARCEIRO").AsString();
        cfg->TransporteMercadoriasICMS = flag("TRANSPICM");
        cfg->RecebeParcelaDevolucao = flag("RECPAR_DEVOLUCAO");
        cfg->ForcaConsumidorFinal = flag("CKPACONSFI");
        cfg->PermiteRevendaSemIE = flag("CLIREVSEMIE");
        cfg->PercIPITransfAtacadista = q->FieldByName("PERIPIATA").AsCurrency();
        cfg->PercIPITransferencias = q->FieldByName("PERIPITRA").AsCurrency();
        cfg->PercPartilhaICMSDestino = q->FieldByName("PERPARICM").AsCurrency();
        cfg->DestacaSTDadosAdicionais = flag("DEST_ST_INFFISCO");
    }
    // Stored only once the columns are read: if one of them raises, the cache stays null and the
    // next call tries again instead of serving half-filled settings.
    FConfiguracoes = std::move(cfg);
    return FConfiguracoes.get();
}

TUsuario* TConexaoLojaneBancoDAO::UsuarioLogado() {
    // The flag is separate from the pointer because null is a valid answer; an unknown nickname is
    // looked up once, not on each call.
    if (FUsuarioLido)
        return FUsuarioLogado.get();
    auto q = NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT USU.FILUSU, USU.CODUSU, USU.APEUSU, USU.NOMUSU, USU.PERMIS ");
    sql.Add("  FROM KV_USU USU ");
    sql.Add(" WHERE USU.APEUSU = :APEUSU ");
    sql.SetParam("APEUSU", FUsuario);
    q->Open();
    if (!q->IsEmpty()) {
        // The user key is the two columns joined as text, so "001" and "0042" give "0010042".
        auto u = std::make_unique<TUsuario>(q->FieldByName("FILUSU").AsString() + q->FieldByName("CODUSU").AsString());
        u->Nome = q->FieldByName("NOMUSU").AsString();
        u->Apelido = q->FieldByName("APEUSU").AsString();
        u->Permissoes = q->FieldByName("PERMIS").AsString();
        FUsuarioLogado = std::move(u);
    }
    // Set after the query, so a failed read is repeated by the next call.
    FUsuarioLido = true;
    return FUsuarioLogado.get();
}

void TConexaoLojaneBancoDAO::SetUsuarioLogado(std::unique_ptr<TUsuario> p) {
    FUsuarioLogado = std::move(p);
    // Marks the user as read even when p is null; UsuarioLogado then returns that null and does
    // not query.
    FUsuarioLido = true;
}
