#pragma once

#include "platform/devices/SATAnswer.h"
#include "platform/devices/SATKinds.h"

#include <functional>
#include <memory>
#include <string>

// The binding to a SAT device's library: the library is loaded by Inicializar and unloaded by
// DesInicializar, so that nothing holds it between conversations. Only an absolute path to an existing
// regular file is loaded; NomeDLL may be a Windows path, whose drive root stands for RaizUnidade (empty: the
// current folder). cdecl and stdcall are one convention on this platform and load the same way.
// Texts go to the library and come back as UTF-8 or Windows-1252, as EhUTF8 says.
class TSATDevice {
public:
    TSATDevice();
    ~TSATDevice();
    TSATDevice(const TSATDevice&) = delete;
    TSATDevice& operator=(const TSATDevice&) = delete;

    TACBrSATModelo Modelo = TACBrSATModelo::satNenhum;
    std::string NomeDLL;
    std::string RaizUnidade;
    bool EhUTF8 = true;
    int PaginaDeCodigo = 0;

    // Asked for the activation code before each call that needs it, and for the AC signature by whoever
    // writes the CF-e.
    std::function<void(std::string&)> OnGetcodigoDeAtivacao;
    std::function<void(std::string&)> OnGetsignAC;
    // Told the session number generated for the next call; may change it.
    std::function<void(int&)> OnGetNumeroSessao;

    // The path NomeDLL stands for.
    std::string CaminhoBiblioteca() const;
    // Refuses, with an error naming the path, what may not be loaded; loaded already, nothing happens.
    void Inicializar();
    void DesInicializar();
    bool Inicializado() const;

    std::string codigoDeAtivacao() const;
    std::string signAC() const;

    // One call each; the answer as read. A failure to call or to read raises ESATError.
    TSATResposta EnviarDadosVenda(const std::string& pDadosVenda);
    TSATResposta CancelarUltimaVenda(const std::string& pChave, const std::string& pDadosCancelamento);
    TSATResposta ConsultarSAT();
    TSATResposta ConsultarStatusOperacional();

private:
    struct TBiblioteca;
    int NovaSessao() const;
    std::string Para8Bits(const std::string& pTexto) const;
    std::string De8Bits(const char* pTexto) const;
    void* Funcao(TSATFuncao pFuncao) const;
    std::unique_ptr<TBiblioteca> FBiblioteca;
};
