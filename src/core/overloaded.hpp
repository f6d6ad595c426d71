#pragma once

// One visitor from several lambdas, for std::visit over a variant's alternatives.
namespace core {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace core
