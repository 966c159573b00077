/*
 * Finds a store-credit voucher by document, kind and value and rebuilds it as a TContaCorrente.
 * The query puts the highest sequence first, and only that row is copied into an object that owns
 * the user and customer created for it. The result is marked as existing, so TContaCorrenteSaveDAO
 * later updates its row and does not insert another.
 */
#include "fiscal/documents/KVUContaCorrenteDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/db/TDbQuery.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUContaCorrente.h"

namespace {

// A voucher read here: the user and customer it points to are its own.
class TContaCorrenteLida final : public TContaCorrente {
public:
    using TContaCorrente::TContaCorrente;

    // The base class reaches the user and customer through plain pointers; these members keep the
    // objects alive as long as the entry.
    std::unique_ptr<TUsuario> UsuarioProprio;
    std::unique_ptr<TParceiro> ClienteProprio;
};

} // namespace

std::unique_ptr<TContaCorrente> TContaCorrenteDAO::LerContaCorrenteValeCompra(const std::string& pDocumento,
                                                                              int pTipoCCC, Currency pValor) {
    // Step 1.
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The status is no filter: a voucher is returned in whatever state it is, and the caller
        // has to look at Status.
        sql.Add("SELECT codfil, sequen, status, filusu, codusu, filcli, codcli, datope, tipccc, vlrlan, comple,");
        sql.Add("       numdoc, datfis, numecf, codven, seqven, numpar, subpar, tiplan, porori, filfat, seqfat");
        sql.Add("  FROM KV_CCC");
        sql.Add(" WHERE numdoc = :numdoc AND tipccc = :tipccc AND vlrlan = :vlrlan AND tiplan = 'K'");
        sql.Add(" ORDER BY sequen DESC");
        sql.SetParam("numdoc", pDocumento);
        sql.SetParam("tipccc", pTipoCCC);
        sql.SetParam("vlrlan", pValor);
    });
    // Step 2.
    if (q->IsEmpty())
        return nullptr;
    const std::string filial = q->FieldByName("codfil").AsString();
    const std::string sequen = q->FieldByName("sequen").AsString();
    // The key is built from branch and sequence, which together also identify the row when it is
    // saved.
    auto conta = std::make_unique<TContaCorrenteLida>(TContaCorrenteHelper::MontaChave(filial, sequen));
    CarregaContaCorrente(*q, *conta);
    return conta;
}

void TContaCorrenteDAO::CarregaContaCorrente(TDbQuery& pQuery, TContaCorrente& pContaCorrente) {
    // The cast is unchecked. It holds because the only caller passes a TContaCorrenteLida; an
    // entry of another type would be undefined behaviour.
    auto& c = static_cast<TContaCorrenteLida&>(pContaCorrente);
    const auto texto = [&](const char* coluna) { return pQuery.FieldByName(coluna).AsString(); };
    c.Filial = texto("codfil");
    c.Sequen = texto("sequen");
    c.Status = TEnum::ContaCorrenteStatusFromStr(texto("status"));
    // A user already attached is kept; one is created from branch plus code only when there is
    // none.
    if (!c.Usuario) {
        c.UsuarioProprio = std::make_unique<TUsuario>(texto("filusu") + texto("codusu"));
        c.Usuario = c.UsuarioProprio.get();
    }
    if (!c.Cliente) {
        c.ClienteProprio = std::make_unique<TParceiro>(texto("filcli") + texto("codcli"));
        c.Cliente = c.ClienteProprio.get();
    }
    // Set for a customer that was already attached as well, so its key always follows the row.
    c.Cliente->FilCli = texto("filcli");
    c.Cliente->CodCli = texto("codcli");
    c.DataOperacao = pQuery.FieldByName("datope").AsDateTime();
    c.TipoCCC = pQuery.FieldByName("tipccc").AsInteger();
    c.Valor = pQuery.FieldByName("vlrlan").AsCurrency();
    c.Complemento = texto("comple");
    c.Documento = texto("numdoc");
    c.DataFiscal = pQuery.FieldByName("datfis").AsDateTime();
    c.NumeroECF = texto("numecf");
    c.TipoLancamento = TEnum::ContaCorrenteTipoLancFromStr(texto("tiplan"));
    const std::string porori = texto("porori");
    // The bearer gets the number as its code and the column's text as its key.
    c.Portador = std::make_unique<TPortador>(pQuery.FieldByName("porori").AsInteger());
    c.Portador->Chave = porori;
    // Makes the save DAO choose UPDATE for this entry.
    c.Update = true;
}
