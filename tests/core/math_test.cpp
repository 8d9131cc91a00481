#include "tests/support/fixture.hpp"
