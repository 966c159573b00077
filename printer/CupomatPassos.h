#pragma once

#include "printer/CupomatEstado.h"

#include <exception>
#include <functional>
#include <string>

// The steps every export follows.

// Resets the last-error record (code 0, both messages 200 blanks, Local "Executando - " + name) and
// logs it.
void RegistraExecucao(const std::string& pNomeExport);
// Failure recording: code 1000, the message, the component's answer, the place; logged.
void RegistraFalha(const std::string& pLocal, const std::string& pMensagem);
// The component; raises when Korvel_DefineModelo has not created it.
TFiscalPrinter& ComponenteECF();

// Runs the operation inside the guard; a failure is recorded under the place and answers pFalha.
int ExecutaProtegido(const std::string& pLocal, const std::function<int()>& pOperacao, int pFalha = 0);

// For printer commands that take long: messages on, time-out at least pPiso seconds, both restored
// afterwards whether the command succeeded or not.
void ExecutaComandoLongo(int pPiso, const std::function<void()>& pComando);
