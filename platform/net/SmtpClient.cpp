/*
 * Builds a MIME mail from a TMailMessage and sends it in one libcurl transfer. Send sets up the
 * connection, then the envelope addresses, the header lines and the MIME tree, and runs the
 * transfer last. The envelope takes To, Cc and Bcc, while the header lines name only To and Cc.
 * During the transfer GuardaResposta notes the server's last refusal, which Send uses to choose
 * and word the exception.
 */
#include "platform/net/SmtpClient.h"

#include "platform/net/CurlHandle.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"

#include <ctime>
#include <memory>
#include <string_view>

namespace {

struct TMimeDeleter {
    void operator()(curl_mime* m) const noexcept { curl_mime_free(m); }
};

// Control characters count as not plain too, so a text with a tab takes the encoded form.
bool Ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c < 0x20)
            return false;
    return true;
}

std::string Endereco(const TMailAddress& a) {
    if (a.Name.empty())
        return "<" + a.Address + ">";
    // MailHeaderText returns plain ASCII unchanged, so an equal result means that the name still
    // needs quoting: Ana "B" becomes "Ana \"B\"". An encoded word must stay outside quotes, or the
    // receiver would show it undecoded.
    std::string nome = MailHeaderText(a.Name);
    if (nome == a.Name) { // plain ASCII: quoted
        std::string q = "\"";
        for (char c : a.Name) {
            if (c == '"' || c == '\\')
                q += '\\';
            q += c;
        }
        nome = q + "\"";
    }
    return nome + " <" + a.Address + ">";
}

std::string Lista(const std::vector<TMailAddress>& v) {
    std::string r;
    for (const auto& a : v)
        r += (r.empty() ? "" : ", ") + Endereco(a);
    return r;
}

// RFC 2231 form of a file name: filename*=UTF-8''%XX...
std::string NomeArquivo(const std::string& nome) {
    // A name with a quote or backslash would need escaping in this form, so it takes the encoded
    // one below.
    if (Ascii(nome) && nome.find_first_of("\"\\") == std::string::npos)
        return "filename=\"" + nome + "\"";
    static const char* hex = "0123456789ABCDEF";
    std::string r = "filename*=UTF-8''";
    for (unsigned char c : nome) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
            c == '_')
            r += static_cast<char>(c);
        else {
            // Works byte by byte: é is C3 A9 in UTF-8 and becomes %C3%A9.
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

// Header lines and addresses must not carry line breaks of their own.
void SemQuebra(const std::string& s, const char* what) {
    if (s.find_first_of("\r\n") != std::string::npos)
        throw ENetError(std::string("Quebra de linha não permitida em ") + what, "");
}

std::string Data() {
    char buf[64];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The time is broken down in UTC, which is what the fixed +0000 in the format states.
    gmtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

// The server's last refusal (a reply of class 4 or 5), for messages: libcurl's own text names only the
// command. A refusal that answers a RCPT marks the recipient as the cause.
struct TRespostaSmtp {
    std::string Linha;
    // Whether the last command sent was a RCPT; a reply belongs to the command before it.
    bool UltimoRcpt = false;
    bool RcptRecusado = false;
};

int GuardaResposta(CURL*, curl_infotype type, char* data, size_t size, void* destino) {
    auto* r = static_cast<TRespostaSmtp*>(destino);
    // A shorter line is simply compared as it is, and any other command resets the flag.
    if (type == CURLINFO_HEADER_OUT && size > 0)
        r->UltimoRcpt = std::string_view(data, size).substr(0, 5) == "RCPT ";
    // The first digit of an SMTP reply gives its class, 4 for a temporary and 5 for a permanent
    // failure. A later refusal replaces an earlier one, together with its RCPT mark.
    if (type == CURLINFO_HEADER_IN && size > 0 && (data[0] == '4' || data[0] == '5')) {
        std::string linha(data, size);
        while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r'))
            linha.pop_back();
        r->Linha = linha;
        r->RcptRecusado = r->UltimoRcpt;
    }
    return 0;
}

void Texto(curl_mimepart* p, const std::string& texto, bool html) {
    curl_mime_data(p, texto.data(), texto.size());
    curl_mime_type(p, html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    // Keeps UTF-8 text and long lines within what a 7-bit mail path can carry.
    curl_mime_encoder(p, "quoted-printable");
}

} // namespace

std::string MailHeaderText(const std::string& utf8) {
    if (Ascii(utf8))
        return utf8;
    // For example é, bytes C3 A9, becomes =?UTF-8?B?w6k=?=.
    return "=?UTF-8?B?" + EncodeBase64(utf8) + "?=";
}

void TSmtpClient::Send(const TMailMessage& m) const {
    // smtps starts TLS with the connection itself; StartTls begins in plain text and upgrades.
    const std::string url = std::string(Security == TSmtpSecurity::ImplicitTls ? "smtps://" : "smtp://") + Host + ":" +
                            std::to_string(Port);
    TCurlHandle h;
    h.Set(CURLOPT_URL, url.c_str());
    h.Set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With CURLUSESSL_ALL the transfer fails if the server offers no STARTTLS, where the "try"
    // setting would go on unencrypted.
    if (Security == TSmtpSecurity::StartTls)
        h.Set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!User.empty()) {
        h.Set(CURLOPT_USERNAME, User.c_str());
        h.Set(CURLOPT_PASSWORD, Password.c_str());
    }
    if (!CaFile.empty())
        h.Set(CURLOPT_CAINFO, CaFile.c_str());
    if (TimeoutMs > 0)
        h.Set(CURLOPT_TIMEOUT_MS, TimeoutMs);

    SemQuebra(m.From.Address, "endereço");
    const std::string remetente = "<" + m.From.Address + ">";
    h.Set(CURLOPT_MAIL_FROM, remetente.c_str());
    TCurlList rcpt;
    for (const auto* lista : {&m.To, &m.Cc, &m.Bcc})
        for (const auto& a : *lista) {
            SemQuebra(a.Address + a.Name, "endereço");
            rcpt.Add("<" + a.Address + ">");
        }
    // The list stays null until the first Add, so null means that To, Cc and Bcc are all empty.
    if (rcpt.get() == nullptr)
        throw ENetError("Nenhum destinatário para a mensagem", UrlSemCredenciais(url));
    h.Set(CURLOPT_MAIL_RCPT, rcpt.get());

    TCurlList headers;
    SemQuebra(m.Subject + m.From.Name, "cabeçalho");
    headers.Add("Date: " + Data());
    headers.Add("From: " + Endereco(m.From));
    if (!m.To.empty())
        headers.Add("To: " + Lista(m.To));
    if (!m.Cc.empty())
        headers.Add("Cc: " + Lista(m.Cc));
    headers.Add("Subject: " + MailHeaderText(m.Subject));

    std::unique_ptr<curl_mime, TMimeDeleter> mime(curl_mime_init(h.get()));
    if (m.Html && !m.PlainBody.empty()) {
        // plain first, then HTML; the top level itself when there is nothing else to carry
        curl_mime* alternativa = mime.get();
        // Owns the nested multipart until a part takes it over, so an exception before that still
        // frees it.
        std::unique_ptr<curl_mime, TMimeDeleter> sub;
        // The parts of an alternative are versions of one content, so attachments cannot sit among
        // them. With two files the top level holds the alternative, file 1 and file 2.
        if (!m.Attachments.empty()) {
            sub.reset(curl_mime_init(h.get()));
            alternativa = sub.get();
        } else
            headers.Add("Content-Type: multipart/alternative");
        Texto(curl_mime_addpart(alternativa), m.PlainBody, false);
        Texto(curl_mime_addpart(alternativa), m.Body, true);
        if (sub) {
            curl_mimepart* p = curl_mime_addpart(mime.get());
            curl_mime_subparts(p, sub.release()); // owned by the part from here
            curl_mime_type(p, "multipart/alternative");
        }
    } else
        Texto(curl_mime_addpart(mime.get()), m.Body, m.Html);
    // The 0 passed to curl_mime_headers leaves each list with this code, so they are kept here
    // until the transfer is over. The pointers are needed because a TCurlList cannot be copied or
    // moved.
    std::vector<std::unique_ptr<TCurlList>> cabecalhosAnexos;
    for (const auto& a : m.Attachments) {
        SemQuebra(a.FileName, "nome de anexo");
        // libcurl keeps its own copy of the part's bytes.
        const bool doArquivo = a.Bytes.empty() && !a.Path.empty();
        // Bytes wins over Path; with both empty the attachment is sent empty.
        const std::string lidos = doArquivo ? ReadFileBytes(a.Path) : std::string();
        const std::string& bytes = doArquivo ? lidos : a.Bytes;
        curl_mimepart* p = curl_mime_addpart(mime.get());
        curl_mime_data(p, bytes.data(), bytes.size());
        curl_mime_type(p, "application/octet-stream");
        curl_mime_encoder(p, "base64");
        auto disposicao = std::make_unique<TCurlList>();
        disposicao->Add("Content-Disposition: attachment; " + NomeArquivo(a.FileName));
        curl_mime_headers(p, disposicao->get(), 0);
        cabecalhosAnexos.push_back(std::move(disposicao));
    }
    h.Set(CURLOPT_HTTPHEADER, headers.get());
    h.Set(CURLOPT_MIMEPOST, mime.get());

    TRespostaSmtp resposta;
    h.Set(CURLOPT_DEBUGFUNCTION, &GuardaResposta);
    h.Set(CURLOPT_DEBUGDATA, &resposta);
    h.Set(CURLOPT_VERBOSE, 1L); // feeds the reply keeper only; nothing is printed
    try {
        // Linha is still empty when the call starts. Perform takes it by reference and reads it
        // only after the transfer, when the callback has filled it; a copy would lose the reply.
        h.Perform(url, resposta.Linha);
    } catch (const ENetError& x) {
        // The status stays 0 because ENetError would print another value as an HTTP status.
        if (resposta.RcptRecusado)
            throw ENetRecipientRefused(x.Reason(), x.Url(), 0, resposta.Linha);
        // Rethrows the same object, so an ENetTimeout keeps its type.
        throw;
    }
}
