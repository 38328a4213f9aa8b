// Shows the folder to load: the one this page was opened from.
const path = decodeURIComponent(location.pathname);
document.getElementById("folder").textContent = path.slice(0, path.lastIndexOf("/"));
