/*
 * Reaches the plug-in's state through the first chunk the instance lists. Fetching and restoring
 * both look that chunk's ID up through pluginChunk, and stateText carries on from the whole record
 * to its payload and then to the JSON text inside.
 */
#include "simhost/tool/PluginState.h"

#include "simhost/tool/StateJSON.h"
#include "simhost/tool/ToolError.h"

namespace vltool {

OSType pluginChunk(const simhost::Instance& instance)
{
    const std::vector<PI_ChunkInfo> chunks = instance.chunkList();
    if (chunks.empty())
        throw ToolError("the module keeps no state chunk");
    return chunks.front().id;
}

std::vector<unsigned char> pluginRecord(simhost::Instance& instance)
{
    return instance.getChunk(pluginChunk(instance));
}

std::string stateText(simhost::Instance& instance)
{
    return unpackState(recordPayload(pluginRecord(instance)));
}

void setPluginRecord(simhost::Instance& instance, const std::vector<unsigned char>& record, const std::string& what)
{
    const int32_t r = instance.setChunk(pluginChunk(instance), record);
    // A host result of 0 means taken.
    if (r != 0)
        throw ToolError("the module refused " + what + " (host result " + std::to_string(r) + ")");
}

} // namespace vltool
