// Relaunching, kept in a module of its own that pages load only when needed.
export { relaunch } from "./platform.js";
