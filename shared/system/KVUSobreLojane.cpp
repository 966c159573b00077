/*
 * Keeps the version data of the system and its database as one set of values shared by the whole
 * process. The accessors of TSobreLojane hold no data themselves: they pass a small function to Le
 * or Grava, which runs it on the shared values under the mutex. Each call locks on its own, so
 * values read by several calls may come from before and after a change.
 */
#include "shared/system/KVUSobreLojane.h"

#include <mutex>

namespace {

struct TValores {
    std::string SistemaVersao = "5.7";
    int SistemaRelease = 0;
    int SistemaBuild = 0;
    int BancoVersao = 220;
    int BancoRelease = 0;
    int PreparacaoMinima = 220006;
    std::string DescricaoVersao;
};

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

TValores& Valores() {
    static TValores v;
    return v;
}

// The auto return type yields a copy, made while the lock is held. The function passed in must not
// call an accessor, because the mutex is not recursive; the same holds for Grava.
template <class F> auto Le(F f) {
    std::lock_guard<std::mutex> g(Trava());
    return f(Valores());
}

template <class F> void Grava(F f) {
    std::lock_guard<std::mutex> g(Trava());
    f(Valores());
}

} // namespace

TSobreLojane& TSobreLojane::GetSobreLojane() {
    static TSobreLojane instancia;
    return instancia;
}

void TSobreLojane::Restaura() {
    // Assigning a fresh TValores brings back the initial values in one locked step, so a field
    // added there with an initializer is restored too.
    Grava([](TValores& v) { v = TValores(); });
}

std::string TSobreLojane::SistemaVersao() const {
    return Le([](const TValores& v) { return v.SistemaVersao; });
}
void TSobreLojane::SetSistemaVersao(const std::string& x) {
    Grava([&](TValores& v) { v.SistemaVersao = x; });
}
int TSobreLojane::SistemaRelease() const {
    return Le([](const TValores& v) { return v.SistemaRelease; });
}
void TSobreLojane::SetSistemaRelease(int x) {
    Grava([&](TValores& v) { v.SistemaRelease = x; });
}
int TSobreLojane::SistemaBuild() const {
    return Le([](const TValores& v) { return v.SistemaBuild; });
}
void TSobreLojane::SetSistemaBuild(int x) {
    Grava([&](TValores& v) { v.SistemaBuild = x; });
}
int TSobreLojane::BancoVersao() const {
    return Le([](const TValores& v) { return v.BancoVersao; });
}
void TSobreLojane::SetBancoVersao(int x) {
    Grava([&](TValores& v) { v.BancoVersao = x; });
}
int TSobreLojane::BancoRelease() const {
    return Le([](const TValores& v) { return v.BancoRelease; });
}
void TSobreLojane::SetBancoRelease(int x) {
    Grava([&](TValores& v) { v.BancoRelease = x; });
}
int TSobreLojane::PreparacaoMinima() const {
    return Le([](const TValores& v) { return v.PreparacaoMinima; });
}
void TSobreLojane::SetPreparacaoMinima(int x) {
    Grava([&](TValores& v) { v.PreparacaoMinima = x; });
}
std::string TSobreLojane::DescricaoVersao() const {
    return Le([](const TValores& v) { return v.DescricaoVersao; });
}
void TSobreLojane::SetDescricaoVersao(const std::string& x) {
    Grava([&](TValores& v) { v.DescricaoVersao = x; });
}
