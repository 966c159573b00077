#pragma once

#include "platform/data/TDataSet.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"

#include <initializer_list>

// The columns, values and permission of the DAV's additional services (qr_SrvAdicionais), for the document's rules
// and the screen's grid.
namespace servicos_adicionais {

// The seller may change a service's value.
inline bool PodeAlterarValor() {
    return Sessao().Permitido(Permissao::ModificarServicosAdicionais);
}

inline bool EhCampo(const TField& f, const char* nome) {
    return f.FieldName() == vendalo::IdentificadorBanco(nome);
}

inline bool EhUmDos(const TField& f, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
        if (EhCampo(f, n))
            return true;
    return false;
}

inline TField& CampoServico(TDataSet& d, const char* nome) {
    return d.FieldByName(vendalo::IdentificadorBanco(nome));
}

// IOF contained in a value that includes it.
inline double IofContido(double valor, double periof) {
    return campos_linha::R2(valor - valor / (periof / 100 + 1));
}

inline double Comissao(double percom, double valor) {
    return campos_linha::R4(percom) != 0 ? campos_linha::R2(percom * valor / 100) : 0;
}

// Columns typed by the seller on an active service; the value also needs the permission.
inline constexpr std::initializer_list<const char*> kCamposDigitados = {"NUMSER", "CDIMEI", "OBSERV"};

// Columns the seller never edits.
inline constexpr std::initializer_list<const char*> kCamposFixosGrade = {
    "VALSAD", "VALIDADE", "VALSADORI", "PERSADORI",  "NUMSEQ", "FLGEST",
    "NUMITE", "PERIOF",   "FLGPES",    "DOM_FLGPES", "VLRIOF"};

// Controls switched off, and VALSAD writable, for the life of the object; VALSAD read-only again without the
// permission.
class TValorServicoLiberado {
public:
    explicit TValorServicoLiberado(TDataSet& d) : desligados_(d), valor_(CampoServico(d, "VALSAD")) {
        valor_.SetReadOnly(false);
    }
    ~TValorServicoLiberado() { valor_.SetReadOnly(!PodeAlterarValor()); }
    TValorServicoLiberado(const TValorServicoLiberado&) = delete;
    TValorServicoLiberado& operator=(const TValorServicoLiberado&) = delete;

private:
    TControlesDesligados desligados_;
    TField& valor_;
};

} // namespace servicos_adicionais
