/*
 * Keeps the methods in one map and narrows it with two sets of names: the long ones are a subset
 * of the read-only ones, and those of the registered ones. Nothing here locks, so registration
 * must not overlap with lookups from other threads.
 */
#include "appserver/seam/MethodTable.h"

#include <stdexcept>

namespace evolcusto::appserver::seam {

void MethodTable::add(std::string name, Method m) {
    if (name.empty() || !m)
        throw std::logic_error("MethodTable::add: empty name or method");
    if (m_methods.contains(name))
        throw std::logic_error("MethodTable::add: method registered twice: " + name);
    m_methods.emplace(std::move(name), std::move(m));
}

void MethodTable::addReadOnly(std::string name, Method m) {
    // Copies the name, which the set still needs, and runs first so that a throw leaves m_readOnly
    // unchanged.
    add(name, std::move(m));
    m_readOnly.insert(std::move(name));
}

bool MethodTable::readOnly(std::string_view name) const {
    return m_readOnly.contains(name);
}

void MethodTable::markLong(std::string_view name) {
    if (!readOnly(name))
        throw std::logic_error("MethodTable::markLong: not a read-only method: " + std::string(name));
    m_long.emplace(name);
}

bool MethodTable::quickRead(std::string_view name) const {
    return readOnly(name) && !m_long.contains(name);
}

// The pointer leads into the map's node and stays valid when more methods are added.
const Method* MethodTable::find(std::string_view name) const {
    auto it = m_methods.find(name);
    return it == m_methods.end() ? nullptr : &it->second;
}

std::vector<std::string> MethodTable::names() const {
    std::vector<std::string> out;
    out.reserve(m_methods.size());
    for (const auto& [name, m] : m_methods)
        out.push_back(name);
    return out;
}

} // namespace evolcusto::appserver::seam
