// The PAPPL driver of the card printers: what each model offers, and the raster callbacks
// that feed a job's pages to the engine.
#pragma once

#include <pappl/pappl.h>

// The printers' own document format, a stream made for them, sent as it is. PAPPL looks for
// a filter to it before one to raster.
constexpr const char* kCardFormat = "application/vnd.zavcp-card";

// pappl_pr_driver_cb_t: fills the driver data of one of the models.
bool CardDriver(pappl_system_t* system, const char* driverName, const char* deviceUri,
                const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attributes,
                void* context);

// The pause after each card (1 s unless changed), so the printer takes it before the next.
void SetCardPause(unsigned milliseconds);

// Prints a raster stream the application made itself (a rasterized document) through the
// same callbacks as a raster job.
bool PrintRasterStream(pappl_job_t* job, pappl_device_t* device, cups_raster_t* raster);
