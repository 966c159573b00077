#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TReport;
class TReportDesigner;

// A report form of a printing screen: it holds its reports with their pipelines and, optionally, designers,
// and lists them by component name for the report window.
class TFormularioRelatorio {
public:
    virtual ~TFormularioRelatorio() = default;

    std::string Name;

    // The report or designer of that name (case ignored); null when the form has none.
    TReport* LocalizaRelatorio(const std::string& pNome) const;
    TReportDesigner* LocalizaDesigner(const std::string& pNome) const;
    const std::vector<TReport*>& Relatorios() const { return relatorios_; }

protected:
    // Subclasses list the components they own (by their Name).
    void RegistraRelatorio(TReport& pRelatorio) { relatorios_.push_back(&pRelatorio); }
    void RegistraDesigner(TReportDesigner& pDesigner) { designers_.push_back(&pDesigner); }

private:
    std::vector<TReport*> relatorios_;
    std::vector<TReportDesigner*> designers_;
};

// The class of a report form, for the report window that creates it.
using TClasseFormularioRelatorio = std::function<std::unique_ptr<TFormularioRelatorio>()>;
