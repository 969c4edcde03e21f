// GetVoo, GetServico, GetReceita: the lists behind the flight, service and recipe lookups and checks.

#include "appserver/methods/MethodSupport.h"
#include "appserver/methods/Methods.h"
#include "appserver/seam/PacketWriter.h"

#include "appserver/data/Lookups.h"
#include "appserver/seam/Errors.h"

#include <cctype>

namespace evolcusto::appserver::methods {

using seam::Args;
using seam::ArgumentError;
using seam::CallContext;
using seam::FieldType;
using seam::PacketWriter;

// Checks the arguments before the branch right and both before the read, so a refused call never
// reaches the database. An airline without matching legs gives a packet with the six fields and no
// rows.
seam::Answer getVoo(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(3);
    const std::string flight = requiredCode(a, 1, "vôo", 5);
    const std::string branch = exactCode(a, 2, "filial", 4);
    const std::string airline = exactCode(a, 3, "companhia", 4);
    ctx.requireBranch(branch);

    // Flight "T" turns the filter off by passing nullopt, which asks for every flight of the
    // airline; another code is passed on as the filter.
    const auto legs = data::readLegs(ctx.db, branch, airline,
                                     flight == "T" ? std::nullopt : std::optional<std::string>(flight));
    PacketWriter w;
    w.field("PCDVOOTRECHO", FieldType::String, 9)
        .field("NRVOO", FieldType::String, 5)
        .field("CDTRECHO", FieldType::String, 4)
        .field("TRECHO", FieldType::String, 63)
        .field("SGORG", FieldType::String, 5)
        .field("SGDES", FieldType::String, 5);
    // Row values must follow the order in which the fields were declared above. The first is the
    // flight joined with its leg: at most 5 + 4 = 9 characters, the declared width.
    for (const auto& l : legs)
        w.row(fit(l.flight + l.leg, 9), l.flight, l.leg, fit(l.originName + " - " + l.destinationName, 63),
              l.origin, l.destination);
    return w.answer();
}

// Has no branch argument, so the limit to a branch comes from the session instead of a
// requireBranch call.
seam::Answer getServico(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(3);
    const std::string airline = exactCode(a, 1, "companhia", 4);
    const std::string service = a.code(2, "serviço", 10);
    const bool all = allFlag(a, 3, "todos");

    // An operator bound to a branch sees only the services of that branch's manuals.
    const auto branch =
        ctx.session.boundToBranch ? std::optional<std::string>(ctx.session.homeBranch) : std::nullopt;
    const auto rows =
        data::readServices(ctx.db, airline, all ? std::nullopt : std::optional(service), branch);
    PacketWriter w;
    w.field("CDPRODUTO", FieldType::String, 20).field("NMPRODUTO", FieldType::String, 50);
    for (const auto& [code, name] : rows)
        w.row(code, fit(name, 50));
    return w.answer();
}

// Lists recipes by tree code. Both the level count and the cleaned code are checked before the
// query runs.
seam::Answer getReceita(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(3);
    const std::string levels = a.code(1, "níveis", 1);
    if (levels.size() != 1 || levels[0] < '1' || levels[0] > '9')
        throw ArgumentError(1, "níveis", "informe o número de níveis do código (1 a 9)");
    // The recipe field shows the tree code through its picture; the stored code has no separators.
    std::string treeCode;
    // Up to 40 characters are accepted here because the separators still count; "01.02.003"
    // becomes "0102003". The cast matters: isalnum is undefined for a negative char, which bytes
    // of accented letters can be.
    for (char c : a.code(2, "receita", 40))
        if (std::isalnum(static_cast<unsigned char>(c)))
            treeCode += c;
    // The limit applies after the separators are gone and equals the width of CDARVPROD.
    if (treeCode.size() > 20)
        throw ArgumentError(2, "receita", "mais de 20 caracteres");
    const bool all = allFlag(a, 3, "todos");

    const auto rows = data::readRecipes(ctx.db, levels, all ? std::nullopt : std::optional(treeCode));
    PacketWriter w;
    w.field("CDPRODUTO", FieldType::String, 10)
        .field("CDARVPROD", FieldType::String, 20)
        .field("NMPRODUTO", FieldType::String, 50)
        .field("CDNVPRODUTO", FieldType::String, 1);
    // Name and level are cut to the declared field widths; the two codes go in as read.
    for (const auto& r : rows)
        w.row(r.code, r.treeCode, fit(r.name, 50), fit(r.level, 1));
    return w.answer();
}

} // namespace evolcusto::appserver::methods
