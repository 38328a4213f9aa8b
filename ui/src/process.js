// Exit and relaunch, kept in a module of its own that pages load only when needed.
export { exit, relaunch } from "./platform.js";
