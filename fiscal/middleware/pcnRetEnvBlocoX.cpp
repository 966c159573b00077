/*
 * Turns the XML answers of the Bloco X service into the fields and lists of the TRet classes. A
 * public read call hands its class's LerCampos to LerDoInicio, which resets the object, brings the
 * reader back to the top and turns a standard exception into false. LerCampos then enters the root
 * element it expects, copies the simple values and fills the lists through LerLista. All of these
 * steps share one reader with a current position, so a helper that enters a group has to leave it
 * again before its caller reads on.
 */
#include "fiscal/middleware/pcnRetEnvBlocoX.h"

#include "platform/rtl/Format.h"

namespace {

// Reads the items of a list: its group once, then the item elements by occurrence until one is missing.
template <class F> void LerLista(TXMLGroupReader& pLeitor, const char* pGrupo, const char* pItem, F pLerItem) {
    // A missing list group is no error: the target list stays empty. Nothing was entered, so there
    // is no GoUp on this path.
    if (!pLeitor.FindGroup(pGrupo))
        return;
    // Occurrences count from 1. With two items the search succeeds for n = 1 and n = 2 and fails
    // for n = 3, so pLerItem runs twice.
    for (int n = 1; pLeitor.FindGroup(pItem, n); ++n) {
        pLerItem();
        // Items are siblings, so the reader must be back in the list group before the next
        // occurrence is searched. pLerItem must therefore end at the level where it started.
        pLeitor.GoUp();
    }
    pLeitor.GoUp();
}

// A text that is no boolean reads as true.
bool LerTransmiteEstoque(const TXMLGroupReader& pLeitor) {
    // Has no initial value, so it may be used only after TryStrToBool reports success.
    bool valor;
    return TryStrToBool(pLeitor.ReadText("TransmiteEstoque"), valor) ? valor : true;
}

void LerPendencias(TXMLGroupReader& l, TListaRetBlocoX<TRetPendenciaBlocoX>& pPendencias) {
    LerLista(l, "Pendencias", "Pendencia", [&] {
        // The item joins the list before its fields are read, so an exception midway leaves a
        // partly filled item at the end. The reference holds while the list grows, because the
        // list stores pointers to its items.
        TRetPendenciaBlocoX& p = pPendencias.New();
        p.Codigo = l.ReadInteger("Codigo");
        p.Descricao = l.ReadText("Descricao");
        p.Quantidade = l.ReadInteger("Quantidade");
        // Runs while the reader stands in the Pendencia element and returns it there, which the
        // GoUp of the outer list relies on.
        LerLista(l, "Recibos", "Recibo", [&] { p.Recibos.New().Recibo = l.ReadText("Recibo"); });
    });
}

void LerAvisos(TXMLGroupReader& l, TListaRetBlocoX<TRetAvisoBlocoX>& pAvisos) {
    LerLista(l, "Avisos", "Aviso", [&] {
        TRetAvisoBlocoX& a = pAvisos.New();
        a.Codigo = l.ReadInteger("Codigo");
        a.Descricao = l.ReadText("Descricao");
    });
}

} // namespace

bool TRetEnvBlocoX::LerXml() {
    return LerDoInicio(*this, &TRetEnvBlocoX::LerCampos);
}

// Leaves the reader inside the root element; a second LerXml works because LerDoInicio first
// climbs to depth 0.
bool TRetEnvBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup("Resposta"))
        return false;
    Versao = l.GroupAttribute("Versao");
    SituacaoProcCod = l.ReadInteger("SituacaoProcessamentoCodigo");
    SituacaoProcStr = l.ReadText("SituacaoProcessamentoDescricao");
    Recibo = l.ReadText("Recibo");
    Tipo = l.ReadText("Tipo");
    Mensagem = l.ReadText("Mensagem");
    // Stays text here, while TRetListarBlocoX converts its DataReferencia to a date.
    DataRef = l.ReadText("DataReferencia");
    return true;
}

bool TRetTransmitirBlocoX::LerXml() {
    return LerDoInicio(*this, &TRetTransmitirBlocoX::LerCampos);
}

// Expects the same root name as TRetEnvBlocoX, so the root alone does not tell these two answers
// apart.
bool TRetTransmitirBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup("Resposta"))
        return false;
    Recibo = l.ReadText("Recibo");
    SituacaoProcCod = l.ReadInteger("SituacaoProcessamentoCodigo");
    SituacaoProcStr = l.ReadText("SituacaoProcessamentoDescricao");
    Mensagem = l.ReadText("Mensagem");
    return true;
}

// LerDoInicio resets the object as a TRetManutencaoBlocoX. The derived answers add no fields; one
// added there would keep its old value between readings.
bool TRetManutencaoBlocoX::LerManutencao() {
    return LerDoInicio(*this, &TRetManutencaoBlocoX::LerCampos);
}

bool TRetManutencaoBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup("RespostaManutencao"))
        return false;
    SituacaoOperCod = l.ReadInteger("SituacaoOperacaoCodigo");
    SituacaoOperStr = l.ReadText("SituacaoOperacaoDescricao");
    Recibo = l.ReadText("Recibo");
    SituacaoProcCod = l.ReadInteger("SituacaoProcessamentoCodigo");
    SituacaoProcStr = l.ReadText("SituacaoProcessamentoDescricao");
    return true;
}

bool TRetDownloadBlocoX::LerXml() {
    return LerDoInicio(*this, &TRetDownloadBlocoX::LerCampos);
}

bool TRetDownloadBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup("RespostaDownloadArquivo"))
        return false;
    SituacaoOperCod = l.ReadInteger("SituacaoOperacaoCodigo");
    SituacaoOperStr = l.ReadText("SituacaoOperacaoDescricao");
    Recibo = l.ReadText("Recibo");
    // Stored as read, still encoded; unpacking is left to the caller.
    Arquivo = l.ReadText("Arquivo");
    return true;
}

bool TRetConsHistBlocoX::LerXml() {
    return LerDoInicio(*this, &TRetConsHistBlocoX::LerCampos);
}

bool TRetConsHistBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup("RespostaConsultarHistoricoArquivo"))
        return false;
    SituacaoOperCod = l.ReadInteger("SituacaoOperacaoCodigo");
    SituacaoOperStr = l.ReadText("SituacaoOperacaoDescricao");
    Recibo = l.ReadText("Recibo");
    // Appends to a list that LerDoInicio has just emptied, so a repeated reading does not double
    // the events.
    LerLista(l, "Eventos", "Evento", [&] {
        TRetEventoBlocoX& e = Eventos.New();
        e.Codigo = l.ReadInteger("Codigo");
        e.Motivo = l.ReadText("Motivo");
        e.Descricao = l.ReadText("Descricao");
        e.DataHora = l.ReadDateTime("DataHora");
    });
    return true;
}

bool TRetListarBlocoX::LerXml() {
    return LerDoInicio(*this, &TRetListarBlocoX::LerCampos);
}

bool TRetListarBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup("RespostaListarArquivos"))
        return false;
    SituacaoOperCod = l.ReadInteger("SituacaoOperacaoCodigo");
    SituacaoOperStr = l.ReadText("SituacaoOperacaoDescricao");
    IE = l.ReadText("IE");
    LerLista(l, "Arquivos", "Arquivo", [&] {
        TRetArquivoBlocoX& a = Arquivos.New();
        a.Recibo = l.ReadText("Recibo");
        a.HashArquivo = l.ReadText("HashArquivo");
        a.NumeroFabrECF = l.ReadText("NumeroFabricacaoEcf");
        a.DataRef = l.ReadDate("DataReferencia");
        a.DataHoraRecepcao = l.ReadDateTime("DataHoraRecepcao");
        a.DataHoraProcess = l.ReadDateTime("DataHoraProcessamento");
        a.TipoRecepcaoCodigo = l.ReadInteger("TipoRecepcaoCodigo");
        a.TipoRecepcaoDescricao = l.ReadText("TipoRecepcaoDescricao");
        a.SituacaoProcCod = l.ReadInteger("SituacaoProcessamentoCodigo");
        a.SituacaoProcStr = l.ReadText("SituacaoProcessamentoDescricao");
    });
    return true;
}

bool TRetConsPendContribuinteBlocoX::LerXml() {
    return LerDoInicio(*this, &TRetConsPendContribuinteBlocoX::LerCampos);
}

bool TRetConsPendContribuinteBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup("RespostaConsultarPendenciasContribuinte"))
        return false;
    IE = l.ReadText("IE");
    SituacaoOperCod = l.ReadInteger("SituacaoOperacaoCodigo");
    SituacaoOperStr = l.ReadText("SituacaoOperacaoDescricao");
    DataObrigacao = l.ReadDate("DataInicioObrigacao");
    TransmiteEstoque = LerTransmiteEstoque(l);
    LerLista(l, "ReducoesZ", "Ecf", [&] {
        TRetECFBlocoX& e = ReducaoZ.ECFs.New();
        e.NumeroFabricacao = l.ReadText("NumeroFabricacaoEcf");
        e.SituacaoPafEcfCod = l.ReadInteger("SituacaoPafEcfCodigo");
        e.SituacaoPafEcfStr = l.ReadText("SituacaoPafEcfDescricao");
        // The totals come from the answer and are not compared with the number of list items read
        // below.
        e.QtdPendencias = l.ReadInteger("QuantidadePendencias");
        e.QtdAvisos = l.ReadInteger("QuantidadeAvisos");
        // Both lists are searched inside the current Ecf element, which works because the first
        // call returns the reader to it.
        LerPendencias(l, e.Pendencias);
        LerAvisos(l, e.Avisos);
    });
    // Written out instead of using LerLista because the group carries totals of its own, which
    // must be read after entering it and before its items. Without the group the totals stay 0.
    if (l.FindGroup("Estoques")) {
        Estoques.QtdPendencias = l.ReadInteger("QuantidadePendencias");
        Estoques.QtdAvisos = l.ReadInteger("QuantidadeAvisos");
        for (int n = 1; l.FindGroup("Estoque", n); ++n) {
            TRetConsPendContrEstoqueBlocoX& e = Estoques.New();
            e.DataReferencia = l.ReadDate("DataReferencia");
            LerPendencias(l, e.Pendencias);
            LerAvisos(l, e.Avisos);
            l.GoUp();
        }
        // Pairs with the FindGroup of Estoques, so it belongs inside the branch that entered the
        // group.
        l.GoUp();
    }
    return true;
}

bool TRetConsPendDesenvolvedorPafEcfBlocoX::LerXml() {
    return LerDoInicio(*this, &TRetConsPendDesenvolvedorPafEcfBlocoX::LerCampos);
}

bool TRetConsPendDesenvolvedorPafEcfBlocoX::LerCampos() {
    TXMLGroupReader& l = Leitor;
    if (!l.FindGroup(ElementoResposta))
        return false;
    SituacaoOperCod = l.ReadInteger("SituacaoOperacaoCodigo");
    SituacaoOperStr = l.ReadText("SituacaoOperacaoDescricao");
    LerLista(l, "Estabelecimentos", "Estabelecimento", [&] {
        TRetEstabelecimentoBlocoX& e = Estabelecimentos.New();
        e.IE = l.ReadText("IE");
        e.NomeEmpresarial = l.ReadText("NomeEmpresarial");
        e.DataObrigacao = l.ReadDate("DatainicioObrigacao");
        e.TransmiteEstoque = LerTransmiteEstoque(l);
        e.QtdPendencias = l.ReadInteger("QuantidadePendencias");
        e.QtdAvisos = l.ReadInteger("QuantidadeAvisos");
    });
    return true;
}
