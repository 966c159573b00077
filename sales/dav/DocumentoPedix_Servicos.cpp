// The DAV document's additional services: the services grid's columns, the services read again with the columns
// the seller may type, their write inside the save's transaction, the values of those priced as a percentage of
// their item, and their total into the header.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ServicosAdicionais.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <string>
#include <vector>

using namespace campos_linha;
using namespace servicos_adicionais;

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

void TDocumentoPedix::AbreQueryServicosAdicionais() {
    EscreveLogPedido("AbreQueryServicosAdicionais", "1");
    TdmPedix& dm = Dados();
    TDbDataSet& q = dm.qr_SrvAdicionais;
    q.Close();
    q.SetFiltered(false);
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
        const bool editavel = naGrade && (EhCampo(f, "VALSAD") ? valor : !EhUmDos(f, kCamposFixosGrade));
        f.SetReadOnly(!editavel);
    }
    Tela().HabilitaCancelaServico(!q.IsEmpty() && Texto(q, "FLGEST") == "A");
    EscreveLogPedido("AbreQueryServicosAdicionais", "2");
}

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
        TControlesDesligados desligados(q);
        q.ApplyUpdates();
    }
    if (dm.Conexao().InTransaction())
        AbreQueryServicosAdicionais();
}

void TDocumentoPedix::RecalculaServicosAdicionais(bool pTodos) {
    TdmPedix& dm = Dados();
    TDataSet &q = dm.qr_SrvAdicionais, &itens = dm.qr_Item;
    if (!q.Active() || q.IsEmpty() || !itens.Active())
        return;
    const int atual = static_cast<int>(Numero(itens, "NUMITE"));
    try {
        TControlesDesligados desligados(q);
        for (q.First(); !q.Eof(); q.Next()) {
            const int numite = static_cast<int>(Numero(q, "NUMITE"));
            if (!pTodos && numite != atual)
                continue;
            if (CampoServico(q, "PERSADORI").IsNull() || !itens.Locate("NUMITE", Variant(numite)))
                continue;
            const double vlrent = R2(Numero(itens, "VLRENT")), persad = R2(Numero(q, "PERSADORI"));
            const double valor = vlrent != 0 && persad != 0 ? R2(vlrent * persad / 100) : 0;
            TValorServicoLiberado liberado(q);
            EnsureEditing(q);
            Escreve(q, "VALSAD", valor);
            Escreve(q, "ULT_VALSAD", valor);
            const double periof = Numero(q, "PERIOF");
            if (R4(periof) > 0)
                Escreve(q, "VLRIOF", IofContido(valor, periof));
            Escreve(q, "VLRCOM", Comissao(Numero(q, "PERCOM_DSAD"), valor));
            q.Post();
        }
    } catch (...) {
        TotalizaServicosAdicionais();
        throw;
    }
    TotalizaServicosAdicionais();
}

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
        if (editando)
            servicos.Post();
        const int posicao = servicos.RecNo();
        TField &flgest = servicos.FieldByName("FLGEST"), &valsad = servicos.FieldByName("VALSAD"),
               &ultimo = servicos.FieldByName("ULT_VALSAD");
        for (servicos.First(); !servicos.Eof(); servicos.Next()) {
            if (flgest.AsString() == "C")
                continue;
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
