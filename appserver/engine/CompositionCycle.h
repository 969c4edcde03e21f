#pragma once
// Raised when a recipe's composition contains the recipe itself, directly or through sub-recipes.

#include <stdexcept>
#include <string>

namespace evolcusto::appserver::engine {

class CompositionCycle : public std::runtime_error {
public:
    explicit CompositionCycle(std::string recipe)
        : std::runtime_error("A composição da receita " + recipe +
                             " contém a própria receita; corrija a composição no cadastro."),
          m_recipe(std::move(recipe)) {}
    const std::string& recipe() const { return m_recipe; }

private:
    std::string m_recipe;
};

} // namespace evolcusto::appserver::engine
