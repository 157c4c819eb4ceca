// vibrolune-host: the simulated host on the command line. Runs audio through
// the module (`render`), pictures its editor window (`screenshot`) and lists
// what the module offers (`info`). Exit
// status 0 on success, 1 when the work failed, 2 for a command line it cannot
// understand; every failure is one line on standard error.
#include "simhost/SimHost.h"
#include "simhost/tool/Options.h"
#include "simhost/tool/Commands.h"
#include "simhost/tool/Screenshot.h"
#include "simhost/tool/ToolError.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    try {
        const vltool::Command command = vltool::parseCommandLine(arguments);
        const std::string module = command.module.empty() ? VIBROLUNE_DEFAULT_MODULE : command.module;
        switch (command.kind) {
        case vltool::Command::Help: std::fputs(command.helpText.c_str(), stdout); break;
        case vltool::Command::Render: vltool::runRender(command.render, module); break;
        case vltool::Command::Info: vltool::runInfo(command.info, module); break;
        case vltool::Command::Screenshot: vltool::runScreenshot(command.screenshot, module); break;
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const vltool::UsageError& e) {
        std::fprintf(stderr, "vibrolune-host: %s\n", e.what());
        return 2;
    } catch (const vltool::ToolError& e) {
        std::fprintf(stderr, "vibrolune-host: %s\n", e.what());
    } catch (const simhost::HostError& e) {
        std::fprintf(stderr, "vibrolune-host: the module failed: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vibrolune-host: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vibrolune-host: %s\n", e.what());
    }
    return 1;
}
