/*
 * Routes a guarded step's failure to the run's Ui as an error-icon message.
 */
#include "converter/conversion.hpp"

#include "common/errors.hpp"

namespace converter {

void ConversionContext::reportFailure(const std::string& title, const std::exception& e)
{
    ui.message(common::guardedMessage(title, e), common::Icon::Error);
}

}  // namespace converter
