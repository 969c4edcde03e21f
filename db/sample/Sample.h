#pragma once
// The deterministic sample: the same scale always writes the same rows, on either backend.
//
// Scales:
// - none:  the schema and the code pictures only (PICTCODIGO types 0 and 6, both "9.99.999.9999");
// - small: 2 kitchens, 4 airlines, ~300 purchased items, 80 recipes (airline compositions, sub-recipes
//          two deep), 30 services, 40 flights with their legs, and the movements of every day from
//          2025-01-01 to 2026-12-31 with price drift, recoverable taxes (net < gross) and yields below 1;
// - bench: 6 kitchens, 8 airlines, thousands of items and millions of movements, same shapes.
//
// The product tree has four levels of 1, 2, 3 and 4 digits: "1" Alimentos, "101" Carnes, "101001" Carne
// Bovina, "1010010001" a leaf, whose CDARVPROD equals its CDPRODUTO. Groups 1-3 hold purchased items,
// 4 the recipes, 5 the services. No operator is in the sample: `evolcusto-db operator add` makes them.
//
// The named rows below exist in the small sample exactly as described (tests/db checks each one); the
// bench sample has them too, among many more rows.

#include "db/Database.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace evolcusto::db::sample {

enum class Scale { None, Small, Bench };

std::optional<Scale> parseScale(std::string_view name);

/// Told how far the generation is: `done` of `total` steps (the movements of one item at one kitchen
/// each, the bulk of the work).
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

inline constexpr int kMaxYears = 30;

/// Fills a database whose schema exists and is empty, in one transaction with prepared statements.
/// `years` of movements from 2025-01-01 (the named cases below assume the default two; more years only
/// add later movements, with the 2026 manuals running to the last day).
void generate(Database& db, Scale scale, const Progress& progress = {}, int years = 2);

/// A hash of every table's rows, independent of row order and of the backend (BLAKE2b, hex).
std::string contentHash(Database& db);

// ---- The interesting cases of the small sample ----

// Dates the movements cover.
inline constexpr const char* kFirstDay = "2025-01-01";
inline constexpr const char* kLastDay = "2026-12-31";

// "0001" Cozinha Guarulhos (GRU) serves all four airlines; "0002" Cozinha Galeão (GIG) serves 0001-0003.
inline constexpr const char* kBranch1 = "0001";
inline constexpr const char* kBranch2 = "0002";

// Airlines (CDCIA / SGCIA): 0001 ASU Aerosul Linhas Aéreas, 0002 VBR Voe Brasil, 0003 ATL Atlântica
// Airways, 0004 SRR Serra Azul Linhas Aéreas.
inline constexpr const char* kAirline1 = "0001";
inline constexpr const char* kAirline1Abbreviation = "ASU";
inline constexpr const char* kAirline2 = "0002";
// Not linked to kBranch2 in CIAFILI: its airline list there lacks SRR, and it has no manual there.
inline constexpr const char* kAirlineNotAtBranch2 = "0004";
inline constexpr const char* kAirlineNotAtBranch2Abbreviation = "SRR";

// Manuals. Every (kitchen, served airline) has "0001" (type "M", 2025-01-01..2025-12-31) and "0002"
// (type "M", 2026-01-01..2026-12-31), except:
// - kitchen 0001, airline 0002: "0001" 2025-01-01..2025-06-30 and "0002" 2025-07-01..2026-12-31;
// - kitchen 0002, airline 0003: "0001" starts on 2025-02-01 (no manual of that airline in January 2025);
// - kitchen 0001, airline 0001 also has "0009" of type "E" (not a manual), valid over both years, with
//   services and flight loads of its own: the kitchen unit cost must leave it out.
inline constexpr const char* kManual2025 = "0001";
inline constexpr const char* kManual2026 = "0002";
inline constexpr const char* kManualOtherType = "0009";

// Product tree groups, one per level above the leaves.
inline constexpr const char* kGroupLevel1 = "1";      // Alimentos
inline constexpr const char* kGroupLevel2 = "101";    // Carnes
inline constexpr const char* kGroupLevel3 = "101001"; // Carne Bovina

// Purchased items (IDTPPRODUTO "I").
// Filé Mignon Pct 1 kg: VRAPROVEIT 0.85, stocked at both kitchens from 2025-01-01.
inline constexpr const char* kItemFileMignon = "1010010001";
// Peito de Frango Pct 1 kg: at kitchen 0001 no entry from 2025-03-01 to 2025-03-20; the issue of
// 2025-03-15 takes stock below zero and the entry of 2025-03-21 brings it back above zero.
inline constexpr const char* kItemNegativeStock = "1020010001";
inline constexpr const char* kNegativeStockIssueDay = "2025-03-15";
inline constexpr const char* kNegativeStockEntryDay = "2025-03-21";
// Água Mineral sem Gás Garrafa 500 ml: at kitchen 0001 every fourth entry has both prices zero (bonus lots).
inline constexpr const char* kItemZeroPrice = "2020010001";
// Filé de Salmão Pct 1 kg: first movement at both kitchens on 2025-03-03.
inline constexpr const char* kItemLateStart = "1030010001";
inline constexpr const char* kLateStartDay = "2025-03-03";
// Camarão Cinza Pct 1 kg: stocked at kitchen 0001 only.
inline constexpr const char* kItemOnlyBranch1 = "1030020001";
// Espumante Brut Garrafa 750 ml: IDPRODCOMISS "S", so the product lookups leave it out.
inline constexpr const char* kProductComissao = "2030010001";

// Recipes (IDTPPRODUTO "R").
// Filé ao Molho Madeira: standard composition and a different one for airline 0001; uses the sub-recipe
// Molho Madeira (which has an airline 0001 composition of its own), which uses Caldo de Legumes: recipe
// depth 2 below it. Also uses kItemFileMignon and Purê de Batata. QTRENDIMENTO 10.
inline constexpr const char* kRecipeWithAirline = "4010010001";
inline constexpr const char* kRecipeMolhoMadeira = "4040010002";
inline constexpr const char* kRecipeCaldoLegumes = "4040010001"; // purchased items only
// Salmão com Purê de Batata: uses kItemLateStart, so its cost is known only from kLateStartDay.
inline constexpr const char* kRecipeLateStart = "4010020001";
// Camarão na Moranga: uses kItemOnlyBranch1, so it has no cost at kitchen 0002.
inline constexpr const char* kRecipeOnlyBranch1 = "4010020002";

// Services (IDTPPRODUTO "S"). Refeição Quente Econômica: held by every manual of every airline at both
// kitchens; under airline 0001's manuals it contains kRecipeWithAirline.
inline constexpr const char* kService = "5010010001";

// Flight 1500 of airline 0001 at kitchen 0001: legs "0001" GRU-BSB and "0002" BSB-MAO, each loaded with
// kService under manuals 0001 and 0002.
inline constexpr const char* kFlight = "1500";
inline constexpr const char* kLeg1 = "0001";
inline constexpr const char* kLeg2 = "0002";

} // namespace evolcusto::db::sample
