#pragma once

#include "printer/CupomatEstado.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

// The steps every export follows.

// Resets the last-error record (code 0, both messages 200 blanks, Local "Executando - " + name) and
// logs it.
void RegistraExecucao(const std::string& pNomeExport);
// Failure recording: code 1000, the message, the component's answer, the place; logged.
void RegistraFalha(const std::string& pLocal, const std::string& pMensagem);
// The component; raises when Korvel_DefineModelo has not created it.
TFiscalPrinter& ComponenteECF();

// Where a family records a failure without the component's answer (MensagemIF left empty).
enum class TRespostaFalha { ComResposta, SemResposta };
// A failure that is always recorded without the component's answer.
class EFalhaSemResposta final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
void RegistraFalha(const std::string& pLocal, const std::string& pMensagem, TRespostaFalha pResposta);

// Whether Korvel_FI_AbrePortaSerial opened the port.
bool PortaAberta();

// Runs the operation inside the guard; a failure is recorded under the place and answers pFalha.
int ExecutaProtegido(const std::string& pLocal, const std::function<int()>& pOperacao, int pFalha = 0,
                     TRespostaFalha pResposta = TRespostaFalha::ComResposta);

// The frame of most query and command exports: reset, port test (-5), the operation inside the
// guard; the operation's answer, 0 after a recorded failure.
int ExecutaPadrao(const std::string& pNome, const std::function<int()>& pOperacao);

// For printer commands that take long: messages on, time-out at least pPiso seconds, both restored
// afterwards whether the command succeeded or not.
void ExecutaComandoLongo(int pPiso, const std::function<void()>& pComando);
