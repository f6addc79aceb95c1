"""The signs drawn for the problems added with the new lands, winter plantings and the
vectored viruses: bean fly, soil pests, viruses, deficiencies, herbicide, cold and water.
scripts/draw-pictures calls draw() with itself, whose drawing helpers these use."""

HELPERS = ("leaflet", "trifoliate", "points_on", "dot", "pod", "ground", "insect", "green_veins",
           "wilted_plant", "W", "BG", "LEAF", "LEAF_DARK", "VEIN", "CHLOROTIC")
# --- the signs of the problems of new lands, winter plantings and vectored viruses --

def plant_with(d, lower, upper, lower_veins=False, upper_veins=False, edge=None):
    """A plant whose two lower leaves and three upper leaflets take their own colours."""
    d.line([(180, 250), (180, 70)], fill=LEAF_DARK, width=5)
    low = [leaflet(d, 180, 215, 95, 58, 90 - side * 75, lower) for side in (-1, 1)]
    top = [leaflet(d, 180, 135, 85, 52, -90, upper), leaflet(d, 176, 138, 75, 46, -160, upper),
           leaflet(d, 184, 138, 75, 46, -20, upper)]
    for polys, veins in ((low, lower_veins), (top, upper_veins)):
        for poly in polys:
            if veins:
                green_veins(d, poly, 2)
    for poly in (low if edge else []):
        n = len(poly)
        d.line([poly[i] for i in range(n // 5, 4 * n // 5)], fill=edge, width=7)
    return low, top


def draw(kind, rnd, d, helpers):
    """Draws the kind and returns True, or returns False when it is not one of these."""
    globals().update({k: getattr(helpers, k) for k in HELPERS})
    if kind == "bcmv":
        leaves = trifoliate(d)
        for x, y in points_on(leaves, 30, rnd, 8):
            d.ellipse([x - 9, y - 6, x + 9, y + 6], fill=(150, 205, 110))
        for poly in leaves:
            base, tip = poly[0], poly[len(poly) // 2]
            d.line([base, tip], fill=(35, 85, 30), width=7)
            d.line(poly[:len(poly) // 4], fill=LEAF_DARK, width=4)
        for x, y in points_on(leaves, 12, rnd, 8):
            dot(d, x, y, 4, (110, 165, 80), (70, 120, 50))
        return True
    if kind == "beanfly":
        ground(d, 195)
        for x in (110, 250):
            d.line([(x, 195), (x, 95)], fill=(100, 150, 60), width=5)
            dot(d, x, 92, 10, LEAF)
        d.line([(180, 195), (180, 90)], fill=(100, 150, 60), width=6)
        d.ellipse([166, 150, 194, 198], fill=(150, 130, 70), outline=(95, 75, 40))
        for k in range(4):
            d.line([(172 + k * 5, 158 + k * 8), (176 + k * 5, 168 + k * 8)], fill=(80, 55, 30), width=2)
        for x, y in ((174, 176), (186, 168), (181, 186)):
            d.ellipse([x - 4, y - 2, x + 4, y + 2], fill=(120, 75, 35))
        leaflet(d, 180, 92, 50, 30, -150, fill=(190, 185, 90))
        leaflet(d, 180, 92, 50, 30, -30, fill=(190, 185, 90))
        return True
    if kind == "molecricket":
        ground(d, 150)
        d.arc([20, 135, 340, 175], 180, 360, fill=(165, 125, 85), width=9)
        d.line([(120, 150), (150, 120)], fill=(100, 150, 60), width=4)
        dot(d, 152, 118, 8, (180, 180, 90))
        x, y = 200, 205
        d.ellipse([x - 32, y - 10, x + 32, y + 10], fill=(130, 90, 55), outline=(80, 55, 30))
        dot(d, x - 36, y, 9, (110, 75, 45))
        for s in (-1, 1):
            d.polygon([(x - 40, y + s * 6), (x - 58, y + s * 16), (x - 52, y + s * 22), (x - 36, y + s * 10)],
                      fill=(100, 70, 40))
            d.line([(x + 10, y + s * 8), (x + 30, y + s * 22)], fill=(90, 60, 35), width=3)
        return True
    if kind == "seedmaggot":
        ground(d, 90)
        for i, x in enumerate((60, 130, 200, 270)):
            d.ellipse([x - 22, 150, x + 22, 180], fill=(235, 225, 200) if i % 2 else (200, 185, 150),
                      outline=(120, 95, 60))
            if i % 2 == 0:
                d.ellipse([x - 12, 158, x + 12, 172], fill=(120, 90, 55))
                for k in range(3):
                    d.ellipse([x - 10 + k * 7, 161, x - 2 + k * 7, 166], fill=(250, 250, 240))
            else:
                d.line([(x, 150), (x, 95)], fill=(100, 150, 60), width=4)
                dot(d, x, 92, 9, LEAF)
        return True
    if kind == "windows":
        leaves = trifoliate(d)
        for x, y in points_on(leaves, 12, rnd, 12):
            d.ellipse([x - 10, y - 6, x + 10, y + 6], fill=(205, 215, 170), outline=(170, 185, 130))
        for x, y in points_on(leaves, 2, rnd, 20):
            for k in range(6):
                dot(d, x + k * 5, y, 4, (110, 170, 70))
            d.line([(x, y + 2), (x + 25, y + 2)], fill=(240, 240, 220), width=1)
            dot(d, x + 9, y - 2, 1.6, (20, 20, 20))
        return True
    if kind == "pod_stinkbug":
        spots = pod(d, 70, 120) + pod(d, 90, 175, 180, angle=4)
        for x, y in spots[::2]:
            dot(d, x, y, 2.5, (70, 50, 30))
        for x, y in (spots[5], spots[16]):
            d.polygon([(x - 9, y - 16), (x + 9, y - 16), (x + 12, y - 4), (x, y + 8), (x - 12, y - 4)],
                      fill=(80, 160, 60), outline=(40, 90, 30))
        return True
    if kind in ("cmv", "blackvein", "rings", "manganese"):
        leaves = trifoliate(d, fill=(150, 200, 100) if kind == "manganese" else LEAF)
        if kind == "cmv":
            for x, y in points_on(leaves, 30, rnd, 8):
                d.ellipse([x - 9, y - 6, x + 9, y + 6], fill=(200, 215, 110))
            for poly in leaves:
                d.line(poly[len(poly) // 2:], fill=LEAF_DARK, width=4)
        elif kind == "blackvein":
            for poly in leaves:
                green_veins(d, poly, 2)
            for poly in leaves:
                base, tip = poly[0], poly[len(poly) // 2]
                d.line([base, tip], fill=(25, 20, 20), width=4)
            dot(d, 180, 70, 12, (90, 60, 35))
        elif kind == "rings":
            for x, y in points_on(leaves, 10, rnd, 12):
                d.ellipse([x - 10, y - 10, x + 10, y + 10], outline=(225, 205, 60), width=3)
                dot(d, x, y, 3, (110, 70, 40))
        else:
            for poly in leaves:
                green_veins(d, poly, 4)
            for x, y in points_on(leaves, 40, rnd, 6):
                dot(d, x, y, 1.8, (130, 80, 40))
        return True
    if kind == "crumple":
        d.line([(180, 250), (180, 110)], fill=LEAF_DARK, width=5)
        for i, ang in enumerate(range(-170, 10, 28)):
            poly = leaflet(d, 180, 120 + (i % 2) * 8, 45, 30, ang, (175, 195, 80))
            d.line(poly[:len(poly) // 3], fill=(225, 210, 70), width=4)
        for side in (-1, 1):
            leaflet(d, 180, 220, 70, 44, 90 - side * 75)
        for _ in range(8):
            insect(d, "whitefly", 180 + rnd.uniform(-60, 60), 180 + rnd.uniform(-20, 20), rnd)
        return True
    if kind == "leafroll":
        plant_with(d, (215, 200, 80), LEAF)
        for x in (120, 240):
            d.arc([x - 30, 190, x + 30, 240], 200, 340, fill=(150, 140, 50), width=6)
        return True
    if kind == "magnesium":
        plant_with(d, CHLOROTIC, LEAF, lower_veins=True)
        return True
    if kind == "potassium":
        plant_with(d, (170, 185, 80), LEAF, edge=(140, 90, 45))
        return True
    if kind == "strap":
        d.line([(180, 250), (178, 180), (195, 140), (170, 110), (182, 80)], fill=LEAF_DARK, width=5)
        for ang in (-150, -90, -30):
            poly = leaflet(d, 182, 82, 90, 16, ang, (130, 175, 80))
            base, tip = poly[0], poly[len(poly) // 2]
            for off in (-3, 3):
                d.line([(base[0] + off, base[1]), (tip[0] + off, tip[1])], fill=VEIN, width=1)
        for side in (-1, 1):
            leaflet(d, 178, 215, 85, 50, 90 - side * 75)
        return True
    if kind == "cold":
        plant_with(d, LEAF, (225, 225, 205))
        for _ in range(18):
            x, y = rnd.uniform(120, 240), rnd.uniform(60, 140)
            dot(d, x, y, 3, (150, 120, 80))
        dot(d, 60, 70, 18, (235, 235, 210))
        dot(d, 68, 64, 16, BG)
        for _ in range(30):
            dot(d, rnd.uniform(0, W), rnd.uniform(40, 230), 1.3, (255, 255, 255))
        return True
    if kind == "waterlog":
        ground(d, 200)
        d.ellipse([30, 192, 330, 222], fill=(120, 160, 185), outline=(90, 130, 160))
        wilted_plant(d, 120, 205, 120, colour=(210, 200, 90), droop=0.6)
        wilted_plant(d, 240, 205, 120, colour=(200, 195, 85), droop=0.6)
        return True
    return False
