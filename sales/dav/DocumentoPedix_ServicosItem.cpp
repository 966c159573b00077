// The services of an item on the DAV document: rows of KV_IOR whose SERITE is the item's number, added, kept or
// removed from the services dialog's choice and valued from the item by the service product's percentage.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dialogs/TSequence.h"
#include "shared/base/KVUFuncoes.h"

#include <memory>
#include <string>

using namespace campos_linha;

namespace {

// The service entry of a product: FILMAT followed by CODMAT.
struct TServico {
    std::string FILMAT, CODMAT;
};

// Copy counts from 1, so the first three characters become FILMAT and the rest, trimmed and filled
// with blanks on the left to width 5, becomes CODMAT: "00142" gives "001" and "   42". Rows are
// searched by this padded form, so an unpadded code would not match them.
TServico Servico(const std::string& pEntrada) {
    return {Copy(pEntrada, 1, 3), PreencheEsquerda(Trim(Copy(pEntrada, 4, Length(pEntrada))), U' ', 5)};
}

// A successful Locate also makes the found row current, and AdicionaServicos relies on that when
// it deletes right after the call.
bool LocalizaServico(TDataSet& servicos, const TServico& s) {
    return servicos.Locate("FILMAT;CODMAT", {Variant(s.FILMAT), Variant(s.CODMAT)});
}

} // namespace

// Compares the choice with ServicosAnteriores, deletes the rows left out and appends what is new.
// The list passed in is used up on the way, because entries chosen before are taken out of it.
// qr_Item must stand on the item that owns the services: its current row supplies the link, the
// status and the values.
void TDocumentoPedix::AdicionaServicos(TStringList& pServicos) {
    EscreveLogPedido("AdicionaServicos", "1");
    TdmPedix& dm = Dados();
    TDataSet &servicos = dm.qr_Servicos, &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    TControlesDesligados congelado(servicos);
    struct TLibera {
        std::unique_ptr<TStringList>& lista;
        // Runs on each way out, early return and exception included, so a remembered choice serves
        // one call only.
        ~TLibera() { lista.reset(); }
    } libera{ServicosAnteriores};
    // 1.
    if (pServicos.Count() == 0) {
        // An empty choice deletes all rows the dataset shows. Going to the first row each time
        // makes the loop independent of where a deletion leaves the cursor.
        while (!servicos.IsEmpty()) {
            servicos.First();
            servicos.Delete();
        }
        return;
    }
    // 2. A service chosen again stays as it is; one left out goes.
    if (ServicosAnteriores)
        for (int i = 0; i < ServicosAnteriores->Count(); ++i) {
            const std::string anterior = (*ServicosAnteriores)[i];
            const int escolhido = pServicos.IndexOf(anterior);
            // Removing the entry keeps step 3 from adding it again, so its row keeps its number
            // and values even if the item's price has changed since.
            if (escolhido >= 0)
                pServicos.Delete(escolhido);
            else if (LocalizaServico(servicos, Servico(anterior)))
                servicos.Delete();
        }
    // 3.
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    const std::string filial = FilialPedido;
    for (int i = 0; i < pServicos.Count(); ++i) {
        const TServico s = Servico(pServicos[i]);
        // Catches a service that already has a row although ServicosAnteriores did not list it, or
        // was null and step 2 was skipped.
        if (LocalizaServico(servicos, s))
            continue;
        TDbDataSet& detalhe = dm.qr_Detalhe;
        detalhe.Close();
        detalhe.ParamByName("FILMAT").SetAsString(s.FILMAT);
        detalhe.ParamByName("CODMAT").SetAsString(s.CODMAT);
        detalhe.ParamByName("CODCOR").SetAsString("0");
        detalhe.ParamByName("CODTAM").SetAsString("0");
        detalhe.ParamByName("FILPRE").SetAsString(filPre);
        // A blank or non-numeric table code becomes -1 instead of failing the conversion.
        detalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(codPre), -1));
        detalhe.ParamByName("DCODFIL").SetAsString(filial);
        detalhe.ParamByName("CODFIL").SetAsString(filial);
        detalhe.ParamByName("CODMUL").SetAsInteger(0);
        detalhe.ParamByName("UFCLIENTE").SetAsString(Texto(cabecalho, "EENT_SIGEST"));
        detalhe.ParamByName("FILPGT").SetAsString(Texto(cabecalho, "FILPGT"));
        detalhe.ParamByName("CODPGT").SetAsString(Texto(cabecalho, "CODPGT"));
        detalhe.Open();
        // A product without a detail row is passed over without a message and the remaining
        // services go on.
        if (detalhe.IsEmpty())
            continue;
        // The percentage of the service product.
        TDbDataSet& q = dm.qr_UsoGeral;
        q.Close();
        q.SQL().SetText("SELECT PERSER FROM KV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
        q.ParamByName("FILMAT").SetAsString(s.FILMAT);
        q.ParamByName("CODMAT").SetAsString(s.CODMAT);
        q.Open();
        // The value is copied before the shared query is closed. A product that is not found gives
        // 0, and the service is then added with zero values.
        const double perser = q.IsEmpty() ? 0 : q.FieldByName("PERSER").AsFloat();
        q.Close();
        servicos.Append();
        auto escreve = [&servicos](const char* c, const Variant& v) { EscreveCampo(servicos, c, v); };
        escreve("CODFIL", Variant(filial));
        escreve("TIPPED", cabecalho.FieldByName("TIPPED").Value());
        escreve("NUMPED", cabecalho.FieldByName("NUMPED").Value());
        // SERITE ties the service to its item, while NUMITE below is the row's own number, drawn
        // from the item sequence.
        escreve("SERITE", itens.FieldByName("NUMITE").Value());
        escreve("NUMITE", Variant(SequenciaItem().Proximo()));
        escreve("ORDITE", Variant(SequenciaOrdem().Proximo()));
        escreve("FLGEST", itens.FieldByName("FLGEST").Value());
        escreve("PROMOC", itens.FieldByName("PROMOC").Value());
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT"})
            escreve(c, detalhe.FieldByName(c).Value());
        escreve("FILRES", Variant(Obtem_FilRes(Texto(itens, "TIPENT"))));
        escreve("QTDENT", Variant(1.0));
        escreve("QTDITE", Variant(1.0));
        // PERSER is a percentage of the item's values: with VLRITE 250 and PERSER 10, VLRENT and
        // VLRITE of the service become 25.
        escreve("VLRCUS", Variant(Numero(itens, "VLRCUS") / 100 * perser));
        escreve("VLRENT", Variant(Numero(itens, "VLRITE") / 100 * perser));
        escreve("VLRITE", Variant(Numero(itens, "VLRITE") / 100 * perser));
        escreve("VLRPGT", Variant(Numero(itens, "VLRPGT") / 100 * perser));
        escreve("PERSER", Variant(perser));
        escreve("CODMUL", Variant(0));
        escreve("MONTAR", Variant(std::string("F")));
        escreve("ATU_EM", Variant(Now()));
        // These columns are optional in the services dataset and are filled only where it has
        // them.
        for (const char* c : {"ESTOQUE", "QTDEST", "RESERV"})
            if (servicos.FindField(c))
                escreve(c, detalhe.FieldByName(c).Value());
        servicos.Post();
    }
}
