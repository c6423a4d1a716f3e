// A learner on a generated presentation page: node presentation_page_test.mjs FIXTURE [makepage]
//
// The page of one fixture project (presentation_page_fixture) is opened from
// file:// in headless Chromium; the test hovers, clicks and zooms as a learner
// would and checks what the page shows. A screenshot per fixture lands in
// test-output/browser. With "makepage" the page is made as the program makes
// it: the fixture's working folder and project file, then vellumo_makepage.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
    launchBrowser,
    onPicture as pictureAt,
    openMadePresentationPage,
    openPage,
    outputDir,
    runDriver,
    tempFolder,
    trackingSteps,
} from './harness.mjs';

const fixture = process.argv[2];
const makepage = process.argv[3] === 'makepage';
const modes = {
    infobulles: { zones: true, column: false, media: true, point: 'Puits \\ citerne' },
    'colonne-g': { zones: true, column: true, media: true, point: "L'autel", farPoint: 'Clocher' },
    'colonne-d': { zones: true, column: true, media: false, point: 'Puits' },
    'sans-zones': { zones: false, column: false, media: false },
};
const mode = modes[fixture];
if (!mode) {
    console.error(`usage: node presentation_page_test.mjs {${Object.keys(modes).join('|')}}`);
    process.exit(2);
}

const screenshots = outputDir(makepage ? 'browser/makepage' : 'browser');
let folder, browser, made, page, errors;

before(async () => {
    if (makepage) {
        made = await openMadePresentationPage(fixture);
        ({ page, errors } = made);
        return;
    }
    folder = tempFolder(`vellumo-page-${fixture}-`);
    const file = runDriver('presentation_page_fixture', [fixture, folder]);
    browser = await launchBrowser();
    ({ page, errors } = await openPage(browser.context, file));
});

after(async () => {
    if (made) await made.close();
    if (browser) await browser.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

const onPicture = (x, y) => pictureAt(page, x, y);

async function moveTo({ x, y }) {
    await page.mouse.move(x, y);
}

const visible = (selector) => page.locator(selector).evaluate((el) => getComputedStyle(el).visibility === 'visible');
const displayed = (selector) => page.locator(selector).evaluate((el) => getComputedStyle(el).display !== 'none');

// Alpha of the highlighter's canvas at a point of the picture.
const highlightAlpha = (x, y) =>
    page.evaluate(([px, py]) => {
        const canvas = document.querySelector('#objetref canvas');
        return canvas.getContext('2d').getImageData(px, py, 1, 1).data[3];
    }, [x, y]);

// Waits until the highlighter's alpha at a point is drawn (above 0) or
// cleared (0): the highlighter and the tooltip answer the same mouse move
// in handlers of their own.
const untilAlpha = (x, y, drawn) =>
    page.waitForFunction(
        ([px, py, want]) => {
            const canvas = document.querySelector('#objetref canvas');
            return (canvas.getContext('2d').getImageData(px, py, 1, 1).data[3] > 0) === want;
        },
        [x, y, drawn],
    );

// A state that must not come is given three tracking steps to show itself.
const settle = () => trackingSteps(page, 3);

test('the page loads with no script error', async () => {
    await page.waitForFunction(() => typeof periodique === 'function' && typeof Tip === 'function');
    await settle();
    assert.deepEqual(errors, []);
    assert.equal(await page.locator('map[name="WebMap"] area').count(), mode.zones ? 2 : 0);
    // The marker picture decodes as the 16 x 16 picture the page expects.
    const marker = await page.locator('#pointrouge img').evaluate((img) => [img.naturalWidth, img.naturalHeight]);
    assert.deepEqual(marker, [16, 16]);
});

test('hovering a zone shows its title in a tooltip and the highlighter draws over it', { skip: !mode.zones }, async () => {
    await moveTo(await onPicture(460, 300)); // on the picture, in no zone
    assert.equal(await highlightAlpha(120, 100), 0);

    await moveTo(await onPicture(120, 100));
    const tip = page.locator('#WzTtDiV');
    await tip.waitFor({ state: 'visible' });
    assert.match(await tip.innerText(), /L'église/);
    await untilAlpha(120, 100, true); // the hovered zone is drawn
    assert.equal(await highlightAlpha(340, 150), 0, 'the other zone is not');
    await page.screenshot({ path: path.join(screenshots, `${fixture}.png`) });

    // A title with quotes, a backslash and a line end reaches the tooltip whole.
    await moveTo(await onPicture(340, 150));
    await page.waitForFunction(() => /Tour nord/.test(document.getElementById('WzTtDiV').innerText));
    // (A project file keeps no line end in a title: the page generation gets a blank.)
    assert.equal((await tip.innerText()).trim(), makepage ? 'Tour nord et "sud" \\ 1150' : 'Tour nord\net "sud" \\ 1150');
    await untilAlpha(340, 150, true);
    await untilAlpha(120, 100, false);

    // The tip follows the mouse, and near the window's edge turns to stay inside it.
    const before = await tip.boundingBox();
    await moveTo(await onPicture(360, 170));
    let moved = await tip.boundingBox();
    // The tip follows at the page's next tracking step.
    for (let step = 0; step < 100 && moved.x === before.x && moved.y === before.y; ++step) {
        await trackingSteps(page, 1);
        moved = await tip.boundingBox();
    }
    assert.deepEqual([moved.x - before.x, moved.y - before.y], [20, 20]);
    if (!mode.column) {
        await page.setViewportSize({ width: 400, height: 300 });
        await moveTo(await onPicture(380, 250));
        const edge = await tip.boundingBox();
        assert.ok(edge.x >= 0 && edge.x + edge.width <= 400, `tip at ${edge.x}+${edge.width}`);
        assert.ok(edge.y >= 0 && edge.y + edge.height <= 300, `tip at ${edge.y}+${edge.height}`);
        await page.setViewportSize({ width: 1000, height: 700 });
    }

    await moveTo(await onPicture(460, 300));
    await tip.waitFor({ state: 'hidden' });
});

test('clicking a zone opens its pop-up and the veil, clicking the pop-up closes both', { skip: !mode.zones }, async () => {
    await page.mouse.click(...Object.values(await onPicture(120, 100)));
    assert.ok(await displayed('#div1'));
    assert.ok(await displayed('#voile'));
    if (mode.column) {
        assert.ok(await displayed('#divint1'), 'the column shows the zone entry');
        assert.equal(await visible('#divtitres'), false);
    }
    await page.screenshot({ path: path.join(screenshots, `${fixture}-popup.png`) });

    // Away from the media players of the pop-up.
    await page.mouse.click(...Object.values(await onPicture(300, 300)));
    assert.equal(await displayed('#div1'), false);
    assert.equal(await displayed('#voile'), false);
    if (mode.column) assert.ok(await visible('#divtitres'));
    assert.deepEqual(errors, []);
});

test('on a picture taller than the window, a click on a low zone opens it where the learner is', { skip: !mode.zones }, async () => {
    await page.setViewportSize({ width: 1000, height: 200 });
    // The church's lower part halfway down the window.
    const top = await page.locator('#objetref img').evaluate((img) => img.getBoundingClientRect().top + scrollY);
    await page.evaluate((y) => scrollTo(0, y), Math.round(top + 150 - 100));
    const scrolled = await page.evaluate(() => scrollY);
    assert.ok(scrolled > 0, 'the page scrolls');
    await page.mouse.click(...Object.values(await onPicture(120, 150)));
    assert.ok(await displayed('#div1'));
    await settle();
    assert.equal(await page.evaluate(() => scrollY), scrolled, 'the page stays where it was');
    if (mode.column) {
        assert.ok(await displayed('#divint1'));
        assert.match(await page.locator('#divint1').innerText(), /Le chœur/);
    } else {
        await moveTo(await onPicture(100, 140));
        await page.waitForFunction(() => /Le chœur/.test(document.getElementById('WzTtDiV')?.innerText));
        assert.ok(await page.locator('#WzTtDiV').isVisible());
    }
    await page.screenshot({ path: path.join(screenshots, `${fixture}-low-zone.png`) });
    await page.mouse.click(...Object.values(await onPicture(300, 150)));
    assert.equal(await displayed('#div1'), false);
    await page.evaluate(() => scrollTo(0, 0));
    await page.setViewportSize({ width: 1000, height: 700 });
    assert.deepEqual(errors, []);
});

test('the column opens an entry from its title and zooms the pop-up 1.5 times', { skip: !mode.column }, async () => {
    await page.locator('#divtitres span', { hasText: "L'église" }).click();
    assert.ok(await displayed('#div1'));
    assert.ok(await displayed('#divint1'));
    await page.locator('#divint1 span', { hasText: 'Zoom' }).click();
    const zoomed = await page.locator('#img1').evaluate((img) => [img.width, img.height]);
    assert.deepEqual(zoomed, [720, 480]);
    await page.screenshot({ path: path.join(screenshots, `${fixture}-zoom.png`) });

    // Closing puts the pop-up back in place at its own size.
    await page.locator('#img1').click({ position: { x: 20, y: 20 } });
    assert.equal(await displayed('#div1'), false);
    const restored = await page.locator('#img1').evaluate((img) => [img.width, img.height]);
    assert.deepEqual(restored, [480, 320]);
    assert.ok(await visible('#divtitres'));
    assert.equal(await displayed('#divint1'), false);
});

test("a point's name shows within 15 pixels of the mouse and not at 16", { skip: !mode.point }, async () => {
    const index = await page.evaluate((name) => noms.findIndex((n) => n.split('<br/>')[0] === name), mode.point);
    assert.ok(index >= 0);
    const [cx, cy] = await page.evaluate((i) => [coordx[i], coordy[i]], index);

    await moveTo({ x: cx + 10, y: cy + 6 });
    await settle();
    assert.equal(await visible('#nomobjet'), false, 'distance 16');

    await moveTo({ x: cx + 10, y: cy + 5 });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('nomobjet')).visibility === 'visible');
    assert.equal((await page.locator('#nomobjet').innerText()).split('\n')[0], mode.point);
    assert.ok(await visible('#pointrouge'));
    // The marker's top-left corner lands 7 left of and 5 above the table position.
    const marker = await page.locator('#pointrouge').boundingBox();
    assert.deepEqual([marker.x, marker.y], [cx - 7, cy - 5]);
    await page.screenshot({ path: path.join(screenshots, `${fixture}-point.png`) });

    await moveTo({ x: cx + 10, y: cy + 6 });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('nomobjet')).visibility === 'hidden');
});

test('a point on the right part of the picture shows beside a left column', { skip: !mode.farPoint }, async () => {
    const index = await page.evaluate((name) => noms.findIndex((n) => n.split('<br/>')[0] === name), mode.farPoint);
    const [cx, cy] = await page.evaluate((i) => [coordx[i], coordy[i]], index);
    await moveTo({ x: cx + 3, y: cy + 3 });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('nomobjet')).visibility === 'visible');
    assert.match(await page.locator('#nomobjet').innerText(), /Clocher/);
});

test('the closing entry of the point tables never shows', { skip: mode.zones }, async () => {
    await moveTo({ x: 6, y: 4 }); // 10 pixels from the entry at 0,0
    await settle();
    assert.equal(await visible('#nomobjet'), false);
    assert.equal(await page.locator('#objetref canvas').count(), 0, 'no highlighter without an image map');
    await page.screenshot({ path: path.join(screenshots, `${fixture}.png`) });
});

test('the media player is set up on the audio element', { skip: !mode.media }, async () => {
    const players = await page.evaluate(() =>
        [...document.querySelectorAll('audio')].map((audio) => ({
            wrapped: !!audio.closest('.mejs-container'),
            controls: !!audio.closest('.mejs-container')?.querySelector('.mejs-playpause-button'),
        })),
    );
    assert.deepEqual(players, [{ wrapped: true, controls: true }]);
    assert.deepEqual(errors, []);
});
