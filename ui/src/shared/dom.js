// A small element builder: every text goes in as text, never as markup.
export function el(tag, { className, id, text, attrs, dataset } = {}, children = []) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (id) node.id = id;
    if (text !== undefined) node.textContent = text;
    for (const [name, value] of Object.entries(attrs ?? {})) node.setAttribute(name, value);
    Object.assign(node.dataset, dataset ?? {});
    for (const child of children) node.append(child);
    return node;
}
