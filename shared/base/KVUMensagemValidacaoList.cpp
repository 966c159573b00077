/*
 * Collects validation messages and renders them as one text grouped by kind. New builds a message,
 * Add takes it over, and AddNew chains the two; Merge feeds copies through the same Add.
 * GetAllMessages walks the list once, gathers a text per kind and joins these at the end.
 */
#include "shared/base/KVUMensagemValidacaoList.h"

#include "platform/rtl/Format.h"

int TMensagemValidacaoList::Add(std::unique_ptr<TMensagemValidacao> Obj) {
    if (!Obj)
        return -1;
    return TKorvelList<TMensagemValidacao>::Add(std::move(Obj));
}

std::unique_ptr<TMensagemValidacao> TMensagemValidacaoList::New(TEnumTipMsg pTipo, const std::string& pIdentificacao,
                                                                const std::string& pMensagem) const {
    // The key is Count() + 1 at this moment, so two calls to New with no Add between them give the
    // same key.
    auto m = std::make_unique<TMensagemValidacao>(IntToStr(GetProximoCodigo()));
    m->Tipo = pTipo;
    m->Identificacao = pIdentificacao;
    m->Mensagem = pMensagem;
    m->DataHora = Now();
    return m;
}

TMensagemValidacao* TMensagemValidacaoList::AddNew(TEnumTipMsg pTipo, const std::string& pIdentificacao,
                                                   const std::string& pMensagem) {
    auto m = New(pTipo, pIdentificacao, pMensagem);
    // The pointer is read before the move below leaves m empty.
    TMensagemValidacao* raw = m.get();
    Add(std::move(m));
    return raw;
}

void TMensagemValidacaoList::Merge(const TMensagemValidacaoList& pList) {
    // Copies keep their original Chave, so keys can repeat after a merge.
    for (const auto& m : pList)
        Add(std::make_unique<TMensagemValidacao>(*m));
}

std::string TMensagemValidacaoList::GetAllMessages(int pLimiteMensagens, bool pExibeTipo) const {
    const std::string crlf = "\r\n";
    std::string erros, avisos, debugs, infos;
    int mostradas = 0;
    for (const auto& m : *this) {
        // The limit counts messages in list order, before grouping, so an early informative
        // message can take the place of a later error.
        if (mostradas >= pLimiteMensagens)
            break;
        ++mostradas;
        std::string* alvo = nullptr;
        switch (m->Tipo) {
        case tpErro:
            alvo = &erros;
            break;
        case tpAviso:
            alvo = &avisos;
            break;
        case tpDebug:
            alvo = &debugs;
            break;
        case tpInfo:
            alvo = &infos;
            break;
        }
        if (!alvo)
            continue;
        if (!pExibeTipo) {
            if (!m->Identificacao.empty())
                *alvo += m->Identificacao + " ";
            *alvo += m->Mensagem + crlf;
        } else if (alvo->empty()) {
            *alvo = m->TipoToString() + ": " + crlf + m->Mensagem;
        } else {
            *alvo += crlf + m->Mensagem;
        }
    }
    // Errors open the text directly, while the other groups bring a CR LF, so a list without
    // errors starts with a line break.
    std::string r = erros;
    for (const std::string* parte : {&avisos, &debugs, &infos})
        if (!parte->empty())
            r += crlf + *parte;
    // Five messages with a limit of 2 announce 3 more; a negative limit gives an empty text
    // without this line.
    if (Count() > pLimiteMensagens && pLimiteMensagens >= 0)
        r += crlf + "Mais (" + IntToStr(Count() - pLimiteMensagens) + ") mensagens...";
    return r;
}
