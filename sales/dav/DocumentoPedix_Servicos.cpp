// The DAV document's additional services: the services grid's columns, the services read again with the columns
// the seller may type, their write inside the save's transaction, the values of those priced as a percentage of
// their item, their total into the header, and the services the seller chose added to the current item.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ServicosAdicionais.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/ArrayVariant.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <array>
#include <string>
#include <vector>

using namespace campos_linha;
using namespace servicos_adicionais;

namespace {

// A text of the suggestion list split into its 17 fields (1 to 17; 0 unused).
struct TServicoSugerido {
    std::array<std::string, 18> Campos;
    const std::string& operator[](int i) const { return Campos[static_cast<size_t>(i)]; }
};

// Splits at ";" and shifts by one, so the first piece lands in Campos[1]. Null or absent pieces
// leave their field empty, and pieces after the seventeenth are ignored.
TServicoSugerido SeparaSugestao(const std::string& pTexto) {
    TArrayVariant pecas;
    TextoParaArrayVariant(pTexto, ";", pecas);
    TServicoSugerido s;
    for (size_t i = 0; i < pecas.size() && i + 1 < s.Campos.size(); ++i)
        if (!pecas[i].empty() && !pecas[i][0].IsNull() && !pecas[i][0].IsClear())
            s.Campos[i + 1] = pecas[i][0].AsString();
    return s;
}

// Field of the suggestion text and the service column it fills.
struct TCampoSugestao {
    int Indice;
    const char* Coluna;
};

// Fields 1, 9 and 10 are left out because InsereServicosAdicionais uses them itself: 1 is the
// number of rows to add, and 10 and 9 form the VALIDADE text.
constexpr TCampoSugestao kCamposSugestao[] = {
    {2, "VALSADORI"}, {3, "PERSADORI"}, {4, "CODSAD"},       {5, "VALIDA"},  {6, "TIPVAL"},
    {7, "DATINI"},    {8, "DATFIM"},    {11, "ACRMAX"},      {12, "DESMIN"}, {13, "PERIOF"},
    {14, "FILSAD"},   {15, "SEQSAD"},   {16, "PERCOM_DSAD"}, {17, "CODSEG"},
};

// The service sequence right-aligned in its ten places.
std::string AlinhaSequencia(const std::string& s, size_t tamanho) {
    // "42" becomes eight spaces and "42"; a text already long enough is returned whole, never cut.
    // An empty one becomes ten spaces, which EscreveTexto then stores as null.
    return s.size() >= tamanho ? s : std::string(tamanho - s.size(), ' ') + s;
}

// Writes a text into a column whatever its read-only state; blank is null.
void EscreveTexto(TDataSet& d, const char* coluna, const std::string& texto) {
    TField& f = CampoServico(d, coluna);
    // AbreQueryServicosAdicionais locks many columns against typing, so the flag is lifted for
    // this write and put back on both ways out, also when the write throws.
    const bool somenteLeitura = f.ReadOnly();
    f.SetReadOnly(false);
    try {
        if (Trim(texto).empty())
            f.Clear();
        else
            f.SetAsString(texto);
    } catch (...) {
        f.SetReadOnly(somenteLeitura);
        throw;
    }
    f.SetReadOnly(somenteLeitura);
}

} // namespace

// Each entry holds the field name, width, title and a flag, separated by tabs.
// AbreQueryServicosAdicionais takes the name before the first tab to decide what may be typed, so
// a column added here also becomes editable unless kCamposFixosGrade lists it.
const std::vector<std::string>& TDocumentoPedix::ColunasGradeServicos() {
    static const std::vector<std::string> colunas = {
        "FLGEST\t2\tSit.\tF",
        "VALIDADE\t30\tServiço - Validade\tF",
        "VALSAD\t10\tValor~total\tF",
        "VALSADORI\t10\tValor~do Serviço\tF",
        "PERSADORI\t10\t%~do Serviço\tF",
        "PERIOF\t10\t%~de IOF\tF",
        "VLRIOF\t10\tValor~do IOF\tF",
        "NUMSER\t10\tNúmero~de série\tF",
        "CDIMEI\t20\tCódigo IMEI\tF",
        "OBSERV\t20\tObservação\tF",
        "NUMITE\t10\tItem a que~se refere\tF",
        "NUMSEQ\t10\tNúmero~Seq. Contrato\tF",
        "DOM_FLGPES\t10\tTipo de ~Pessoa\tF",
    };
    return colunas;
}

// Reads the current order's services again, then sets the number formats and the read-only flags.
// Both are set after the opening, on the fields of the open query.
void TDocumentoPedix::AbreQueryServicosAdicionais() {
    EscreveLogPedido("AbreQueryServicosAdicionais", "1");
    TdmPedix& dm = Dados();
    TDbDataSet& q = dm.qr_SrvAdicionais;
    q.Close();
    q.SetFiltered(false);
    // VALSAD is selected a second time as ULT_VALSAD, so both start equal and
    // TotalizaServicosAdicionais can later tell which values were changed. VALIDADE joins
    // description, term and unit: a VALIDA of 12 with TIPVAL 2 ends in "12 mês(es)". The left
    // joins keep a service whose registration rows are not found. Only rows with SOMTOT 'T' are
    // read, which is why inserted rows are given that value.
    q.SQL().SetText(R"(SELECT SAV.FLGEST,
       CAST(NVL(DSAD.DESSAD, '') || ' - ' || NVL(TO_CHAR(SAV.VALIDA), '') ||
            CASE SAV.TIPVAL WHEN 0 THEN 'Sem Garantia' WHEN 1 THEN ' dia(s)' WHEN 2 THEN ' mês(es)' ELSE ' ano(s)' END
            AS VARCHAR(254)) AS VALIDADE,
       SAV.VALSAD, SAV.VALSADORI, SAV.PERSADORI, SAV.NUMSER, SAV.OBSERV, SAV.NUMITE, SAV.NUMSEQ,
       DOM.DESDOM AS DOM_FLGPES, SAV.CODFIL, SAV.SEQUEN, DSAD.DESMIN, DSAD.ACRMAX, SAV.VALSAD AS ULT_VALSAD,
       SAV.CODSAD, SAV.VALIDA, SAV.TIPVAL, SAV.FILPED, SAV.TIPPED, SAV.NUMPED, SAV.DATINI, SAV.DATFIM,
       SAV.FLGEST AS OLD_FLGEST, SAV.SOMTOT, SAV.PERIOF, SAV.VLRIOF, SAV.FILSAD, SAV.SEQSAD, DSAD.FLGPES,
       SAV.VLRCOM, DSAD.PERCOM_DSAD, SAV.CDIMEI, PRO.OBIMEI, SAD.CODSEG AS DSAD_CODSEG, SAV.CODSEG
  FROM KV_SAV SAV
  LEFT JOIN KV_SAD SAD ON SAD.CODFIL = SAV.FILSAD AND SAD.SEQUEN = SAV.SEQSAD
  LEFT JOIN KV_PRO PRO ON PRO.FILMAT = SAD.FILMAT AND PRO.CODMAT = SAD.CODMAT
  LEFT JOIN TD_SAD DSAD ON DSAD.CODTAB = SAV.CODSAD
  LEFT JOIN KV_DOM DOM ON DOM.CODARQ = 'DSAD' AND DOM.NOMCPO = 'FLGPES' AND DOM.CODCHR = DSAD.FLGPES
 WHERE SAV.FILPED = :FILPED AND SAV.NUMPED = :NUMPED AND SAV.TIPPED = :TIPPED AND SAV.SOMTOT = 'T'
 ORDER BY SAV.NUMITE, SAV.CODFIL, SAV.SEQUEN)");
    // The service's FILPED is the header's CODFIL; the insertion below writes it the same way.
    q.ParamByName("FILPED").SetAsString(Campo(dm.qr_Pedido, "CODFIL"));
    q.ParamByName("NUMPED").SetAsString(Campo(dm.qr_Pedido, "NUMPED"));
    q.ParamByName("TIPPED").SetAsString(Campo(dm.qr_Pedido, "TIPPED"));
    q.Open();
    for (const char* c : {"VALSAD", "VALSADORI", "VLRIOF"})
        DefineFormatoCampo(CampoServico(q, c), 12, 2, false, 0);
    for (const char* c : {"PERSADORI", "PERIOF"})
        DefineFormatoCampo(CampoServico(q, c), 5, 2, false, 0);
    // Only the grid's columns may be typed: the value with the permission, the others outside the fixed list.
    std::vector<std::string> colunas;
    for (const std::string& c : ColunasGradeServicos())
        colunas.push_back(vendalo::IdentificadorBanco(c.substr(0, c.find('\t'))));
    const bool valor = PodeAlterarValor();
    for (int i = 0; i < q.FieldCount(); ++i) {
        TField& f = q.Fields(i);
        bool naGrade = false;
        for (const std::string& c : colunas)
            naGrade = naGrade || f.FieldName() == c;
        // A column outside the grid, such as CODSAD, is always locked. VALSAD depends on the
        // permission alone, and the other grid columns on the fixed list.
        const bool editavel = naGrade && (EhCampo(f, "VALSAD") ? valor : !EhUmDos(f, kCamposFixosGrade));
        f.SetReadOnly(!editavel);
    }
    Tela().HabilitaCancelaServico(!q.IsEmpty() && Texto(q, "FLGEST") == "A");
    EscreveLogPedido("AbreQueryServicosAdicionais", "2");
}

// Writes the cached service changes inside a transaction the caller has already opened; it neither
// starts nor commits one. Without a transaction it throws even when nothing is pending, though a
// closed query returns before that test.
void TDocumentoPedix::PersisteServicosAdicionais() {
    TdmPedix& dm = Dados();
    TDataSet& q = dm.qr_SrvAdicionais;
    if (!q.Active())
        return;
    if (!dm.Conexao().InTransaction())
        throw Exception("Erro ao persistir serviços adicionais. Transação não está aberta.");
    if (q.ControlsDisabled())
        throw Exception("Erro ao abrir query de serviços adicionais. Os controles estavam desabilitados.");
    // Nothing cached: nothing to write nor to read again (this runs after every item change).
    if (!q.UpdatesPending())
        return;
    {
        // The inner block ends desligados before the query is opened again below.
        TControlesDesligados desligados(q);
        q.ApplyUpdates();
    }
    // The services are read again only if the transaction is still open after the write.
    if (dm.Conexao().InTransaction())
        AbreQueryServicosAdicionais();
}

// Gives services with a percentage their value from their item's VLRENT, either for all items or
// only for the one current on entry. Services without PERSADORI keep their value. Once past the
// first test, the total is brought up to date even if a row fails.
void TDocumentoPedix::RecalculaServicosAdicionais(bool pTodos) {
    TdmPedix& dm = Dados();
    TDataSet &q = dm.qr_SrvAdicionais, &itens = dm.qr_Item;
    if (!q.Active() || q.IsEmpty() || !itens.Active())
        return;
    // Read before the loop, because Locate moves the items' cursor.
    const int atual = static_cast<int>(Numero(itens, "NUMITE"));
    try {
        TControlesDesligados desligados(q);
        for (q.First(); !q.Eof(); q.Next()) {
            const int numite = static_cast<int>(Numero(q, "NUMITE"));
            if (!pTodos && numite != atual)
                continue;
            // A service whose item is no longer in the list is skipped as well.
            if (CampoServico(q, "PERSADORI").IsNull() || !itens.Locate("NUMITE", Variant(numite)))
                continue;
            const double vlrent = R2(Numero(itens, "VLRENT")), persad = R2(Numero(q, "PERSADORI"));
            // A VLRENT of 250.00 with 12 percent gives 30.00; a zero on either side gives 0.
            const double valor = vlrent != 0 && persad != 0 ? R2(vlrent * persad / 100) : 0;
            TValorServicoLiberado liberado(q);
            EnsureEditing(q);
            Escreve(q, "VALSAD", valor);
            // Written together with VALSAD, so the total's walk does not take this row for one
            // changed by hand.
            Escreve(q, "ULT_VALSAD", valor);
            const double periof = Numero(q, "PERIOF");
            if (R4(periof) > 0)
                Escreve(q, "VLRIOF", IofContido(valor, periof));
            Escreve(q, "VLRCOM", Comissao(Numero(q, "PERCOM_DSAD"), valor));
            q.Post();
        }
    } catch (...) {
        // Rows posted before the failure already count, so the header is totalled before the
        // exception goes on.
        TotalizaServicosAdicionais();
        throw;
    }
    TotalizaServicosAdicionais();
}

// Adds up VALSAD of the services not in state 'C' and carries the sum to the header's VLRSAD. The
// calculation chain runs only when that total really changes.
void TDocumentoPedix::TotalizaServicosAdicionais() {
    EscreveLogPedido("TotalizaServicosAdicionais", "1");
    TdmPedix& dm = Dados();
    TDataSet &servicos = dm.qr_SrvAdicionais, &h = dm.qr_Pedido;
    if (!servicos.Active() || !h.Active())
        return;
    double soma = 0;
    {
        TControlesDesligados desligados(servicos);
        const bool editando = servicos.Active() && IsEditing(servicos);
        // A row being edited is posted first, so that its value enters the sum and the cursor can
        // move; it is put back into edit afterwards.
        if (editando)
            servicos.Post();
        const int posicao = servicos.RecNo();
        TField &flgest = servicos.FieldByName("FLGEST"), &valsad = servicos.FieldByName("VALSAD"),
               &ultimo = servicos.FieldByName("ULT_VALSAD");
        for (servicos.First(); !servicos.Eof(); servicos.Next()) {
            if (flgest.AsString() == "C")
                continue;
            // ULT_VALSAD catches up with a changed VALSAD here, so the same change is not found
            // again on the next walk.
            if (R2(valsad.AsFloat()) != R2(ultimo.AsFloat())) {
                servicos.Edit();
                EscreveCampo(servicos, "ULT_VALSAD", valsad.Value());
                servicos.Post();
            }
            soma += valsad.AsFloat();
        }
        if (posicao > 0)
            servicos.SetRecNo(posicao);
        if (editando)
            servicos.Edit();
    }
    // Services of 30.00 and 20.00 plus one of 15.00 in state 'C' make 50.00. If VLRSAD is already
    // 50.00, the order is not marked as changed and the chain does not run.
    if (R2(soma) != R2(Numero(h, "VLRSAD"))) {
        if (!(h.Active() && IsEditing(h)))
            h.Edit();
        EscreveCampo(h, "VLRSAD", Variant(soma));
        Tela().MostraRodapeServicos();
        PedidoAlterado = true;
        ExecutaCadeia(TGatilhoCalculo::ServicosAdicionais, "TotalizaServicosAdicionais");
    }
    EscreveLogPedido("TotalizaServicosAdicionais", "2");
}

// Adds the chosen suggestions to the current item, asks before replacing a service it already has,
// then totals, prices the percentages and saves the order. An empty list does nothing but write to
// the log.
void TDocumentoPedix::InsereServicosAdicionais(const std::vector<std::string>& pLista) {
    EscreveLogPedido("InsereServicosAdicionais", "1");
    if (!pLista.empty()) {
        EscreveLogPedido("InsereServicosAdicionais", "2");
        TdmPedix& dm = Dados();
        TDataSet &q = dm.qr_SrvAdicionais, &itens = dm.qr_Item, &cab = dm.qr_Pedido;
        const int numite = static_cast<int>(Numero(itens, "NUMITE"));
        for (const std::string& texto : pLista) {
            const TServicoSugerido s = SeparaSugestao(texto);
            // Field 1 says how many equal rows to add; blank or not a number counts as 0 and adds
            // none.
            const int linhas = StrToIntDef(Trim(s[1]), 0);
            const std::string codsad = Trim(s[4]);
            bool existe = false;
            {
                TControlesDesligados desligados(q);
                // A duplicate is a service of the same item with the same CODSAD in state 'A';
                // rows in other states do not raise the question.
                for (q.First(); !q.Eof() && !existe; q.Next())
                    existe = static_cast<int>(Numero(q, "NUMITE")) == numite && Texto(q, "FLGEST") == "A" &&
                             Trim(Texto(q, "CODSAD")) == codsad;
            }
            if (existe) {
                // Any answer but yes skips this suggestion only; the rest of the list is still
                // handled.
                if (Tela().Pergunta("Item já possui " + Trim(s[10]) + ". Deseja sobrescrever?", "Aviso",
                                    TTipoMensagem::SimNao) != idYes)
                    continue;
                EscreveLogPedido("InsereServicosAdicionais", "3");
                CancelaSrvAdicionalItem(numite, codsad);
            }
            for (int i = 0; i < linhas; ++i) {
                q.Append();
                for (const TCampoSugestao& c : kCamposSugestao)
                    EscreveTexto(q, c.Coluna, c.Indice == 15 ? AlinhaSequencia(Trim(s[15]), 10) : Trim(s[c.Indice]));
                // The SELECT builds this text only for rows it reads, so a new row needs it
                // written here to show in the grid.
                EscreveTexto(q, "VALIDADE", s[10] + " - " + s[9]);
                EscreveTexto(q, "FLGEST", "A");
                EscreveTexto(q, "CODFIL", Campo(cab, "CODFIL"));
                EscreveTexto(q, "FILPED", Campo(cab, "CODFIL"));
                EscreveTexto(q, "NUMPED", Campo(cab, "NUMPED"));
                EscreveTexto(q, "TIPPED", Campo(cab, "TIPPED"));
                EscreveTexto(q, "SOMTOT", "T");
                EscreveCampo(q, "NUMITE", Variant(numite));
                // A service with a fixed value gets its VALSAD now. One with a percentage is left
                // without it until RecalculaServicosAdicionais runs after the loop.
                if (CampoServico(q, "PERSADORI").IsNull()) {
                    const double valor = Numero(q, "VALSADORI"), periof = Numero(q, "PERIOF");
                    EscreveCampo(q, "VALSAD", Variant(valor));
                    if (R4(periof) > 0)
                        EscreveCampo(q, "VLRIOF", Variant(IofContido(valor, periof)));
                }
                // Comes after VALSAD because the commission is taken from it; for a percentage
                // service it is worked out again with the final value.
                EscreveCampo(q, "VLRCOM", Variant(Comissao(Numero(q, "PERCOM_DSAD"), Numero(q, "VALSAD"))));
                q.Post();
            }
        }
        EscreveLogPedido("InsereServicosAdicionais", "4");
        TotalizaServicosAdicionais();
        // False limits the work to the current item, the one these rows were added to. It must
        // come before the save, so that the percentage services are stored with their values.
        RecalculaServicosAdicionais(false);
        EscreveLogPedido("InsereServicosAdicionais", "5");
        GravaDavPreVenda("InsereServicosAdicionais");
    }
    EscreveLogPedido("InsereServicosAdicionais", "6");
}
