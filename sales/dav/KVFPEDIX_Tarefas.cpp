// What the conclusion of a DAV adds to its rows: the branch's sale sequence number, the print lock the screen
// follows, and the tasks of a DAV-OS.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ProximoNSU.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUUsuarios.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <QComboBox>
#include <QToolButton>

namespace {

// Fixed values of a task that a DAV-OS item creates.
struct TValorTarefa {
    const char* campo;
    const char* valor;
};
constexpr TValorTarefa kValoresTarefa[] = {
    {"PRIORI", "2"},  {"MODULO", "0"}, {"CLATAR", "0"}, {"FATURA", "D"}, {"TIPTAR", "0"}, {"TIPCWS", "A"},
    {"VERSAO", "OS"}, {"CONCLU", "0"}, {"PRICLI", "2"}, {"TARREA", "0"}, {"TSTPRE", "0"}, {"TSTREA", "0"},
};

const std::string kLinhaTarefa(68, '-');

std::unique_ptr<TDbQuery> Consulta(const std::string& sql) {
    std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&dmPedix().Conexao());
    q->SQL().SetText(sql);
    return q;
}

void DefineTexto(TDataSet& d, const char* campo, const std::string& valor) {
    TField& f = d.FieldByName(campo);
    if (valor.empty())
        f.Clear();
    else
        f.SetAsString(valor);
}

// The technician of an item, by nickname or numeric external code; both empty when not found.
void DefineResponsavel(TDataSet& tarefa, const std::string& tecnico) {
    const TUsuarioLocalizado u = LocalizaUsuario(dmPedix().Conexao(), tecnico);
    DefineTexto(tarefa, "FILRES", u.Encontrado ? u.Filial : std::string());
    DefineTexto(tarefa, "CODRES", u.Encontrado ? u.Codigo : std::string());
}

std::string ZeroSeVazio(const std::string& texto) {
    return Trim(texto).empty() ? std::string("0") : texto;
}

} // namespace

void TfrmPedix::VerificaEstadoImp(std::string& pEstado) {
    EscreveLogPedido("VerificaEstadoImp", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!cab.Active())
        return;
    if (Trim(Campo(cab, "CODFIL")).empty()) {
        pEstado.clear();
        return;
    }
    auto q = Consulta("SELECT ORCIMP FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
    q->ParamByName("CODFIL").SetAsString(Campo(cab, "CODFIL"));
    q->ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
    q->ParamByName("NUMPED").SetAsString(FormataNumPed(Campo(cab, "NUMPED")));
    q->Open();
    pEstado = q->IsEmpty() ? std::string() : q->FieldByName("ORCIMP").AsString();
}

void TfrmPedix::VerificaEstadoImp() {
    EscreveLogPedido("VerificaEstadoImp", "1");
    TdmPedix& dm = dmPedix();
    HabilitaCor(false);
    HabilitaDados(true, true);
    btnOk->setEnabled(false);
    if (dm.qr_Pedido.Active() && !dm.qr_Pedido.IsEmpty()) {
        std::string estado;
        VerificaEstadoImp(estado);
        btnOk->setEnabled(estado != "T");
    }
    btnCopia->setEnabled(false);
    cb_TabPre->setEnabled(false);
    gd_Item->AllowInsert = false;
    if (Campo(dm.qr_Pedido, "FLGEST") == "E") {
        btnCopia->setEnabled(false);
        BtnRef->setEnabled(false);
    }
    // What may still change on a printed DAV.
    for (QWidget* w : std::initializer_list<QWidget*>{ed_Codigo, lc_Estoque, DBCHVEND, lc_ambiente, cb_Filres})
        w->setEnabled(true);
    if (TField* montar = dm.qr_Item.Active() ? dm.qr_Item.FindField("MONTAR") : nullptr)
        montar->SetReadOnly(false);
}

void TfrmPedix::GeraTarefas() {
    EscreveLogPedido("GeraTarefas", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    const std::string cliente = Campo(cab, "FILCLI") + Campo(cab, "CODCLI");
    if (Campo(cab, "TIPPED") != "S" || !itens.Active())
        return;
    auto cfg = Consulta("SELECT VC_FILCLI, VC_CODCLI, FILPRJ, SEQPRJ FROM KV_CFG");
    cfg->Open();
    const auto config = [&](const char* c) { return cfg->IsEmpty() ? std::string() : cfg->FieldByName(c).AsString(); };
    if (cliente == config("VC_FILCLI") + config("VC_CODCLI") || Length(cliente) <= 3)
        return;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (Campo(itens, "FLGSER") != "E")
            continue;
        const std::string acao = Campo(itens, "INSTAR");
        if (acao == "U") {
            TDataSet& tarefas = dm.qr_Tarefas;
            if (tarefas.Active() && tarefas.Locate("ITEPED", Variant(itens.FieldByName("NUMITE").AsInteger()))) {
                tarefas.Edit();
                tarefas.FieldByName("TARPRE").SetAsString(ZeroSeVazio(Campo(itens, "TARPRE")));
                tarefas.FieldByName("COBRAR").SetAsString(ZeroSeVazio(Campo(itens, "COBRAR")));
                DefineResponsavel(tarefas, Campo(itens, "TECEQP"));
                tarefas.Post();
            }
        } else if (acao == "T") {
            if (config("FILPRJ").empty() && config("SEQPRJ").empty())
                throw TKorvelException("É necessário informar um projeto padrão nas configurações\r\n"
                                       "para que crie-se uma tarefa a partir de uma Ordem de Serviço.");
            InsereTarefa();
        }
    }
    if (dm.qr_Tarefas.Active())
        dm.qr_Tarefas.ApplyUpdates();
    EscreveLogPedido("GeraTarefas", "2");
}

void TfrmPedix::InsereTarefa() {
    EscreveLogPedido("InsereTarefa: ", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &cab = dm.qr_Pedido, &item = dm.qr_Item, &tarefa = dm.qr_Tarefas;
    if (!tarefa.Active())
        return;
    auto cfg = Consulta("SELECT FILPRJ, SEQPRJ FROM KV_CFG");
    cfg->Open();
    const TSessao& s = Sessao();
    const std::string codfil = Campo(cab, "CODFIL"), numped = Campo(cab, "NUMPED");

    std::string texto = "Ordem de Serviço: " + codfil + "/" + numped + "\n\nDados \n" + kLinhaTarefa + "\n";
    if (!Trim(Campo(item, "CODEQP")).empty())
        texto += "Equipamento: " + Campo(item, "CODEQP") + " - " + Campo(item, "SEREQP") + " - " +
                 Campo(item, "DESEQP") + "\n";
    texto += "Produto: " + Campo(item, "REFPRO") + " - " + Campo(item, "DESMAT") + "\n";
    texto += "Cliente: " + Campo(cab, "FILCLI") + "/" + Campo(cab, "CODCLI") + " - " + Campo(cab, "NOMCLI") + "\n";
    texto += "Endereço: " + Campo(cab, "EENT_ENDERE") + " " + Campo(cab, "EENT_COMPLE") + " " +
             Campo(cab, "EENT_BAIRRO") + ". " + Campo(cab, "EENT_NOMCID") + " - " + Campo(cab, "EENT_SIGEST") + "\n";
    texto += "Telefone: " + Campo(cab, "EENT_CODDDD") + " " + Campo(cab, "EENT_NUMFON") + "\n";
    texto += kLinhaTarefa;

    tarefa.Append();
    DefineTexto(tarefa, "CODFIL", s.FilialAtual);
    DefineTexto(tarefa, "FILPED", codfil);
    DefineTexto(tarefa, "TIPPED", Campo(cab, "TIPPED"));
    DefineTexto(tarefa, "NUMPED", numped);
    tarefa.FieldByName("ITEPED").SetAsInteger(item.FieldByName("NUMITE").AsInteger());
    DefineTexto(tarefa, "FILPRJ", cfg->IsEmpty() ? std::string() : cfg->FieldByName("FILPRJ").AsString());
    DefineTexto(tarefa, "SEQPRJ", cfg->IsEmpty() ? std::string() : cfg->FieldByName("SEQPRJ").AsString());
    DefineResponsavel(tarefa, Campo(item, "TECEQP"));
    for (const char* c : {"FILTST", "FILREG"})
        DefineTexto(tarefa, c, s.UsuarioFilial);
    for (const char* c : {"CODTST", "CODREG"})
        DefineTexto(tarefa, c, s.UsuarioCodigo);
    tarefa.FieldByName("DATREG").SetAsDateTime(ObtemDataHoraServidor(dm.Conexao()));
    for (const TValorTarefa& v : kValoresTarefa)
        tarefa.FieldByName(v.campo).SetAsString(v.valor);
    tarefa.FieldByName("TARPRE").SetAsString(ZeroSeVazio(Campo(item, "TARPRE")));
    tarefa.FieldByName("COBRAR").SetAsString(ZeroSeVazio(Campo(item, "COBRAR")));
    DefineTexto(tarefa, "FILCLI", Campo(cab, "FILCLI"));
    DefineTexto(tarefa, "CODCLI", Campo(cab, "CODCLI"));
    DefineTexto(tarefa, "FLGSIT", Campo(item, "FLGSIT"));
    DefineTexto(tarefa, "DESTAR", "Ordem de Serviço " + codfil + "/" + numped);
    tarefa.FieldByName("TAREFA").SetAsString(texto);
    tarefa.Post();
}
