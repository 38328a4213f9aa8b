// The pet page of the window "main". A placeholder until the pet page is built:
// the canvas stays empty.
export async function startPetPage() {
    const canvas = document.getElementById("pet-canvas");
    if (!canvas) throw new Error("Canvas not found");
}
