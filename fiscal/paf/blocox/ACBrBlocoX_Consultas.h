/*
 * Small query documents, each differing from the next only in root name and in the texts inside
 * Mensagem. TACBrBlocoX_Consulta fixes the layout and calls back to Raiz and GerarMensagem; the
 * classes in between supply the message, and the final ones mostly just the root. A caller fills
 * the public fields first and then calls GerarXML or SaveToFile, since the fields are read only
 * while the XML is being written.
 */
#pragma once

#include "fiscal/paf/blocox/ACBrBlocoX_BaseFile.h"

#include <string>

// Base of the small signed query documents of the web service: the root element with Versao "1.0" and a
// Mensagem of a few texts; signed without the XML declaration.
class TACBrBlocoX_Consulta : public TACBrBlocoX_BaseFile {
public:
    explicit TACBrBlocoX_Consulta(TACBrBlocoX* pACBrBlocoX);

    void GerarXML(bool Assinar = false) override;
    void SaveToFile(const std::string& AXmlFileName, bool AAssinar = false) override;

protected:
    // Used twice for each document: to open the root element and as the name AssinarXML checks
    // before signing, so both calls must return the same text.
    virtual const char* Raiz() const = 0;
    // Called with Mensagem already open; an override writes only the values inside and must leave
    // every group it opens closed.
    virtual void GerarMensagem(TXMLWriter& g) const = 0;
};

// A query by receipt (root given by the class).
class TACBrBlocoX_ConsultaRecibo : public TACBrBlocoX_Consulta {
public:
    using TACBrBlocoX_Consulta::TACBrBlocoX_Consulta;
    std::string Recibo;

protected:
    void GerarMensagem(TXMLWriter& g) const override { g.Value("Recibo", Recibo); }
};

// Has the same root as the maintenance requests below, but its Mensagem holds Recibo alone,
// without Motivo.
class TACBrBlocoX_ConsultarProcessamentoArquivo : public TACBrBlocoX_ConsultaRecibo {
public:
    using TACBrBlocoX_ConsultaRecibo::TACBrBlocoX_ConsultaRecibo;

protected:
    const char* Raiz() const override { return "Manutencao"; }
};

class TACBrBlocoX_ConsultarHistoricoArquivo : public TACBrBlocoX_ConsultaRecibo {
public:
    using TACBrBlocoX_ConsultaRecibo::TACBrBlocoX_ConsultaRecibo;

protected:
    const char* Raiz() const override { return "ConsultarHistoricoArquivo"; }
};

class TACBrBlocoX_DownloadArquivo : public TACBrBlocoX_ConsultaRecibo {
public:
    using TACBrBlocoX_ConsultaRecibo::TACBrBlocoX_ConsultaRecibo;

protected:
    const char* Raiz() const override { return "DownloadArquivo"; }
};

// A maintenance request on a receipt, with its reason.
class TACBrBlocoX_ManutencaoMotivo : public TACBrBlocoX_ConsultaRecibo {
public:
    using TACBrBlocoX_ConsultaRecibo::TACBrBlocoX_ConsultaRecibo;
    std::string Motivo;

protected:
    const char* Raiz() const override { return "Manutencao"; }
    // The base call comes first so that Recibo precedes Motivo in the XML.
    void GerarMensagem(TXMLWriter& g) const override {
        TACBrBlocoX_ConsultaRecibo::GerarMensagem(g);
        g.Value("Motivo", Motivo);
    }
};

// Adds nothing to its base: with equal Recibo and Motivo it yields the same unsigned XML as
// TACBrBlocoX_ReprocessarArquivo, and only the type tells them apart.
class TACBrBlocoX_CancelarArquivo : public TACBrBlocoX_ManutencaoMotivo {
public:
    using TACBrBlocoX_ManutencaoMotivo::TACBrBlocoX_ManutencaoMotivo;
};

class TACBrBlocoX_ReprocessarArquivo : public TACBrBlocoX_ManutencaoMotivo {
public:
    using TACBrBlocoX_ManutencaoMotivo::TACBrBlocoX_ManutencaoMotivo;
};

// A query by the taxpayer's state registration.
class TACBrBlocoX_ConsultaIE : public TACBrBlocoX_Consulta {
public:
    using TACBrBlocoX_Consulta::TACBrBlocoX_Consulta;
    std::string InscricaoEstadual;

protected:
    // The element is named IE, unlike the field.
    void GerarMensagem(TXMLWriter& g) const override { g.Value("IE", InscricaoEstadual); }
};

class TACBrBlocoX_ListarArquivos : public TACBrBlocoX_ConsultaIE {
public:
    using TACBrBlocoX_ConsultaIE::TACBrBlocoX_ConsultaIE;

protected:
    const char* Raiz() const override { return "ListarArquivos"; }
};

class TACBrBlocoX_ConsultarPendenciasContribuinte : public TACBrBlocoX_ConsultaIE {
public:
    using TACBrBlocoX_ConsultaIE::TACBrBlocoX_ConsultaIE;

protected:
    const char* Raiz() const override { return "ConsultarPendenciasContribuinte"; }
};

// The pending items of a PAF-ECF developer, by its CNPJ.
class TACBrBlocoX_ConsultarPendenciasDesenvolvedorPafEcf : public TACBrBlocoX_Consulta {
public:
    using TACBrBlocoX_Consulta::TACBrBlocoX_Consulta;
    std::string CNPJ;

protected:
    const char* Raiz() const override { return "ConsultarPendenciasDesenvolvedorPafEcf"; }
    void GerarMensagem(TXMLWriter& g) const override { g.Value("CNPJ", CNPJ); }
};
