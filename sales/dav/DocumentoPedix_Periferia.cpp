// The DAV document's periphery of the items: the marks of the items for the replication and a medicine's duration.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

using namespace campos_linha;

namespace {

// Runs f on every item that is not cancelled, first to last, each posted after it; the last item ends current.
template <class F> void PercorreItensAbertos(TDataSet& itens, F&& f) {
    TControlesDesligados desligados(itens);
    itens.First();
    while (!itens.Eof()) {
        if (Texto(itens, "FLGEST") != "C") {
            EnsureEditing(itens);
            f();
            itens.Post();
        }
        itens.Next();
    }
    itens.Last();
}

} // namespace

void TDocumentoPedix::bt_MarcarTodosClick() {
    EscreveLogPedido("bt_MarcarTodosClick", "1");
    TDataSet& itens = Dados().qr_Item;
    PercorreItensAbertos(itens, [&] { EscreveCampo(itens, "REPLICAR", "T"); });
}

void TDocumentoPedix::bt_DesmarcarTodosClick() {
    EscreveLogPedido("bt_DesmarcarTodosClick", "1");
    TDataSet& itens = Dados().qr_Item;
    PercorreItensAbertos(itens, [&] { EscreveCampo(itens, "REPLICAR", "F"); });
}

void TDocumentoPedix::bt_InverteSelecaoClick() {
    EscreveLogPedido("bt_InverteSelecaoClick", "1");
    TDataSet& itens = Dados().qr_Item;
    PercorreItensAbertos(itens, [&] { EscreveCampo(itens, "REPLICAR", Texto(itens, "REPLICAR") == "F" ? "T" : "F"); });
}

void TDocumentoPedix::CalculaDuracaoDoRemedio() {
    EscreveLogPedido("CalculaDuracaoDoRemedio", "1");
    TDataSet& itens = Dados().qr_Item;
    try {
        const double total = Numero(itens, "QTDITE") * Numero(itens, "QTDEMB");
        const double conapl = ArredondaValor(Numero(itens, "CONAPL"), 4);
        double duracao = 0;
        if (conapl > 0) {
            const std::string periodo = Trim(Texto(itens, "PERIOD"));
            const double diario = Numero(itens, "APLICA") / conapl * Numero(itens, "REPETE");
            double consumo = 0;
            if (periodo == "D")
                consumo = diario;
            else if (periodo == "S")
                consumo = diario / 7;
            else if (periodo == "M")
                consumo = diario / 30;
            if (consumo == 0)
                return; // no consumption to divide by: the duration stays
            duracao = std::trunc(total / consumo);
        }
        Escreve(itens, "DIADUR", std::min(duracao, 999.0));
    } catch (const std::exception&) {
        // the duration stays as it was
    }
}
