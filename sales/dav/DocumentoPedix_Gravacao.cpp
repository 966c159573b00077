// The DAV's save without a window: the look-ups the save sequence asks, the supplier-order cancel of an item and
// the sale sequence number.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/ProximoNSU.h"
#include "sales/shell/Sessao.h"
#include "shared/db/KVUFuncoesUniDAC.h"

int TDocumentoPedix::ProximoSignat(int Signat) {
    return (Signat + 1) % 100000;
}

std::string TDocumentoPedix::FormataNumPed(const std::string& Texto) {
    // A longer text is not cut before the first two characters are dropped.
    const std::string dez = PreencheEsquerda(Trim(Texto), U'0', 10);
    return PreencheEsquerda(Copy(dez, 3, 10), U'0', 8);
}

bool TDocumentoPedix::PossuiItemTinta(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                      int pNumIte, bool pSemCancelados) {
    try {
        TDbQuery q(&Dados().Conexao());
        q.SetAutoPrepare(true); // asked twice for every item change
        std::string sql = R"(SELECT COUNT(*) FROM KV_IOR IOR
  JOIN KV_CFG CFG ON CFG.FILMAT_TIN = IOR.FILMAT AND CFG.CODMAT_TIN = IOR.CODMAT AND CFG.CODCOR_TIN = IOR.CODCOR
                 AND CFG.CODTAM_TIN = IOR.CODTAM
 WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED AND IOR.TIPPED = :TIPPED)";
        if (pNumIte > 0)
            sql += " AND IOR.NUMITE = :NUMITE";
        if (pSemCancelados)
            sql += " AND IOR.FLGEST <> 'C'";
        q.SQL().SetText(sql);
        q.ParamByName("CODFIL").SetAsString(CodFil);
        q.ParamByName("NUMPED").SetAsString(NumPed);
        q.ParamByName("TIPPED").SetAsString(TipPed);
        if (pNumIte > 0)
            q.ParamByName("NUMITE").SetAsInteger(pNumIte);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    } catch (const std::exception&) {
        // A failed look-up counts as a DAV without tint items.
        return false;
    }
}

TEnumTintometrico TDocumentoPedix::ObtemSistemaTintometrico(const std::string& CodFil, const std::string& NumPed,
                                                            const std::string& TipPed) {
    EscreveLogPedido("ObtemSistemaTintometrico", "1");
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    // Sorted, so that a DAV with both systems always gets the same answer.
    q.SQL().SetText(R"(SELECT DISTINCT TIN.SISTIN
  FROM KV_BSC BSC
  JOIN KV_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN
 WHERE BSC.FLGORI = 'O' AND NVL(BSC.FLGEST, ' ') <> 'C'
   AND BSC.FILPED = :FILPED AND BSC.NUMPED = :NUMPED AND BSC.TIPPED = :TIPPED
 ORDER BY TIN.SISTIN)");
    q.ParamByName("FILPED").SetAsString(CodFil);
    q.ParamByName("NUMPED").SetAsString(NumPed);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return TEnumTintometrico::TEnumTintometrico_Nenhum;
    }
    const int sistin = q.FieldByName("SISTIN").AsInteger();
    q.Close();
    return TEnum::TintometricoFromInt(sistin);
}

bool TDocumentoPedix::ContaRdvPedido(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed) {
    EscreveLogPedido("ContaRdvPedido", "1");
    TDbQuery q(&Dados().Conexao());
    q.SQL().SetText("SELECT COUNT(*) AS QTD FROM KV_RDV WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"
                    " AND TIPPED = :TIPPED");
    q.ParamByName("CODFIL").SetAsString(CodFil);
    q.ParamByName("NUMPED").SetAsString(NumPed);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.Open();
    return q.FieldByName("QTD").AsInteger() > 0;
}

void TDocumentoPedix::CancelaEncomendaItem(const std::string& FilPed, const std::string& TipPed,
                                           const std::string& NumPed, const std::string& NumIte) {
    EscreveLogPedido("CancelaEncomendaItem", "1");
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("UPDATE KV_IVEXIPE SET FLGEST = 'C' WHERE CODFIL = :FILPED AND TIPPED = :TIPPED"
                    " AND NUMPED = :NUMPED AND NUMITE = CAST(:NUMITE AS INTEGER) AND NVL(FLGEST, ' ') <> 'C'");
    q.ParamByName("FILPED").SetAsString(FilPed);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.ParamByName("NUMPED").SetAsString(FormataNumPed(NumPed));
    q.ParamByName("NUMITE").SetAsString(Trim(NumIte));
    q.ExecSQL();
}

void TDocumentoPedix::VerificaVarejo(const std::string& CodFil, const std::string& CodPre, std::string& Varejo) {
    EscreveLogPedido("VerificaVarejo: " + CodFil + "|" + CodPre, "1");
    Varejo.clear();
    if (CodFil.empty() || CodPre.empty())
        return;
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT VAREJO FROM KV_TPR WHERE CODFIL = :CODFIL AND CODPRE = :CODPRE AND SIGNAT >= 0");
    q.ParamByName("CODFIL").SetAsString(CodFil);
    q.ParamByName("CODPRE").SetAsInteger(StrToIntDef(CodPre, 0));
    q.Open();
    if (!q.IsEmpty())
        Varejo = q.FieldByName("VAREJO").AsString();
    q.Close();
}

int TDocumentoPedix::ProximoNSU(const std::string& pFilial) {
    EscreveLogPedido("ProximoNSU " + pFilial, "1");
    return ::ProximoNSU(Dados().Conexao(), pFilial);
}

void TDocumentoPedix::GravaNSU() {
    TDataSet& cab = Dados().qr_Pedido;
    if (NsuPendente && cab.Active() && !cab.IsEmpty() && Trim(Campo(cab, "CODSEQ")).empty()) {
        const std::string numero = IntToStr(ProximoNSU(Sessao().FilialAtual));
        auto q = TFuncoesUniDAC::CriaQuery(&Dados().Conexao());
        q->SQL().SetText("UPDATE KV_ORC SET CODSEQ = :CODSEQ, SIGNAT = :SIGNAT WHERE CODFIL = :CODFIL"
                         " AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND CODSEQ IS NULL");
        q->ParamByName("CODSEQ").SetAsString(numero);
        q->ParamByName("SIGNAT").SetAsInteger(cab.FieldByName("SIGNAT").AsInteger());
        q->ParamByName("CODFIL").SetAsString(Campo(cab, "CODFIL"));
        q->ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
        q->ParamByName("NUMPED").SetAsString(FormataNumPed(Campo(cab, "NUMPED")));
        q->ExecSQL();
        // The stored version moved only when a row took the number.
        if (q->RowsAffected() > 0) {
            EnsureEditing(cab);
            TField& signat = cab.FieldByName("SIGNAT");
            signat.SetAsInteger(ProximoSignat(signat.AsInteger()));
            if (TField* codseq = cab.FindField("CODSEQ"); codseq && !codseq->ReadOnly())
                codseq->SetAsString(numero);
        }
    }
    NsuPendente = false;
}

bool TDocumentoPedix::ParcelasEmDia() {
    TDataSet& p = Dados().qr_Parcelas;
    const TDateTime hoje = Date();
    bool emDia = true;
    PercorreLinhas(p, [&](int) {
        if (DateOf(p.FieldByName("DATVEN").AsDateTime()) < hoje)
            emDia = false;
    });
    return emDia;
}
