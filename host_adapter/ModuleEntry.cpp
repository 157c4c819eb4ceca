// The module the host loads: the host adapter and the host library linked
// together; its only exports are the four entry points of exports.map.
