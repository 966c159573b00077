/*
 * Wraps a body in a SOAP 1.1 or 1.2 envelope and posts it through the given client. The version
 * decides both the envelope's namespace and the place of the action, a header of its own or a
 * parameter of the content type.
 */
#include "platform/net/SoapClient.h"

namespace {

const char* Namespace(TSoapVersion v) {
    return v == TSoapVersion::Soap11 ? "http://schemas.xmlsoap.org/soap/envelope/"
                                     : "http://www.w3.org/2003/05/soap-envelope";
}

// The action inside a quoted header value or content-type parameter.
std::string Aspas(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            r += '\\';
        // A line break would end the HTTP header line early, so it is dropped, not escaped.
        if (c != '\r' && c != '\n')
            r += c;
    }
    return r + "\"";
}

} // namespace

std::string SoapEnvelope(const TSoapRequest& request) {
    std::string e = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    e += "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"";
    e += Namespace(request.Version);
    e += "\">";
    if (request.HeaderXml)
        e += request.HeaderXml->empty() ? "<soap:Header/>" : "<soap:Header>" + *request.HeaderXml + "</soap:Header>";
    e += "<soap:Body>" + request.BodyXml + "</soap:Body></soap:Envelope>";
    return e;
}

THttpResponse SoapCall(const THttpClient& client, const TSoapRequest& request) {
    THttpRequest q;
    q.Method = "POST";
    q.Url = request.Url;
    q.Body = SoapEnvelope(request);
    q.RaiseForStatus = request.RaiseForStatus;
    if (request.Version == TSoapVersion::Soap11) {
        q.Headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
        // Sent even for an empty action, as a pair of quotes, because SOAP 1.1 requires the
        // header. In 1.2 the parameter is optional and is left out.
        q.Headers.emplace_back("SOAPAction", Aspas(request.Action));
    } else {
        std::string tipo = "application/soap+xml; charset=utf-8";
        if (!request.Action.empty())
            tipo += "; action=" + Aspas(request.Action);
        q.Headers.emplace_back("Content-Type", tipo);
    }
    return client.Send(q);
}
